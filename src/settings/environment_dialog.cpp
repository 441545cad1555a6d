// The environment settings dialog: layout, filling from AppState and storing on OK.
#include "settings/environment_dialog.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/update_byte_count.h"
#include "platform/conversions.h"
#include "platform/direct_input_line_edit.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <type_traits>

namespace {

constexpr int clientWidth = 8385;
constexpr int clientHeight = 4365;
constexpr std::int16_t maxCustomFigure = 16383;

struct Preset {
    const char16_t* terminal;
    std::int16_t maxString;
};

// Option5 to Option12, in the order OK examines them.
constexpr std::array<Preset, 8> presets = {{
    {u"i-mode", 250},
    {u"J-Phone", 157},
    {u"TU-KA", 157},
    {u"cdmaOne", 950},
    {u"Hﾞ", 2450},
    {u"DoCoMo PHS", 1500},
    {u"ASTEL", 470},
    {u"J-SKY", 3000},
}};

template <typename Widget>
Widget* make(const QString& caption, int left, int top, int width, int height, QWidget* parent) {
    auto* widget = new Widget(caption, parent);
    QRect geometry = twips::rect(left, top, width, height);
    // This style draws a wider indicator than the design's; an option or box grows to the right
    // rather than cut its caption.
    if constexpr (!std::is_same_v<Widget, QGroupBox>) {
        widget->ensurePolished(); // the frame's style sheet reaches the size hint only then
        geometry.setWidth(qMax(geometry.width(), widget->sizeHint().width()));
    }
    widget->setGeometry(geometry);
    if constexpr (std::is_same_v<Widget, QGroupBox>)
        // The frame's line runs through the middle of its caption, so the controls placed just
        // below the caption clear it.
        widget->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    return widget;
}

// A log flag as a box shows it: 1 ticked, 2 greyed, anything else unticked.
void showFlag(QCheckBox* box, std::int16_t flag) {
    box->setTristate(flag == 2);
    box->setCheckState(flag == 1 ? Qt::Checked : flag == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

std::int16_t tickOf(const QCheckBox* box) {
    return box->checkState() == Qt::Checked ? 1 : 0;
}

// A flag that no box can show faithfully is not kept.
std::int16_t keptFlag(std::int16_t flag) {
    return flag == 1 ? 1 : 0;
}

} // namespace

QString customLimitCaption(const QString& text) {
    // + 0.0 turns the -0 of "-0.4" into 0.
    const double doubled = convert::roundHalfEven(convert::leadingNumber(text)) * 2.0 + 0.0;
    return QStringLiteral("文字(") + QString::number(doubled, 'f', 0) + QStringLiteral("Bytes)");
}

std::optional<std::int16_t> acceptedCustomFigure(const QString& text) {
    if (text.isEmpty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
    const auto figure = convert::toInt16(text);
    if (!figure || *figure < 0 || *figure > maxCustomFigure) return std::nullopt;
    return figure;
}

Form2::Form2() {
    setObjectName(QStringLiteral("Form2"));
    makeFixedDialog(QStringLiteral("Korinto - 環境設定"), clientWidth, clientHeight);

    Frame1 = make<QGroupBox>(QStringLiteral("入力文字数の制限(全角文字数で指定)："), 120, 120, 3975,
                             4095, this);
    Option1 = make<QRadioButton>(QStringLiteral("しない"), 240, 360, 855, 180, Frame1);
    Option2 = make<QRadioButton>(QStringLiteral("任意指定"), 240, 720, 1095, 180, Frame1);
    Option2->setChecked(true);
    Text1 = new DirectInputLineEdit(Frame1);
    Text1->setGeometry(twips::rect(1440, 720, 495, 270));
    Text1->setAlignment(Qt::AlignRight);
    Text1->setText(QStringLiteral("250"));
    Text1->setAccessibleName(QStringLiteral("任意指定の文字数"));
    Label3 = makeAutoSizeLabel(QStringLiteral("文字(500Bytes)"), 2040, 720, Frame1);
    Option5 = make<QRadioButton>(QStringLiteral("i-mode (250文字)"), 240, 1080, 1695, 180, Frame1);
    Option6 = make<QRadioButton>(QStringLiteral("J-Phone (157文字)"), 240, 1440, 1815, 180, Frame1);
    Option7 = make<QRadioButton>(QStringLiteral("TU-KA (157文字)"), 240, 1800, 1695, 180, Frame1);
    Option8 = make<QRadioButton>(QStringLiteral("cdmaOne (950文字)"), 240, 2160, 1815, 180, Frame1);
    Option9 = make<QRadioButton>(QStringLiteral("Hﾞ (2450文字)"), 240, 2520, 1455, 180, Frame1);
    Option10 =
        make<QRadioButton>(QStringLiteral("DoCoMo PHS (1500文字)"), 240, 2880, 2415, 180, Frame1);
    Option11 = make<QRadioButton>(QStringLiteral("ASTEL (470文字)"), 240, 3240, 1815, 180, Frame1);
    Option12 = make<QRadioButton>(QStringLiteral("J-SKY (3000文字)"), 240, 3600, 1815, 180, Frame1);

    Frame2 = make<QGroupBox>(QStringLiteral("改行のカウント："), 4320, 120, 3975, 975, this);
    Label2 = makeAutoSizeLabel(QStringLiteral("改行を2バイトとしてカウントします。"), 240, 240, Frame2);
    Option3 = make<QRadioButton>(QStringLiteral("しない"), 840, 600, 855, 180, Frame2);
    Option3->setChecked(true);
    Option4 = make<QRadioButton>(QStringLiteral("する"), 2160, 600, 735, 180, Frame2);

    Frame3 = make<QGroupBox>(QStringLiteral("ログファイル："), 4320, 1200, 3975, 2175, this);
    Label1 =
        makeAutoSizeLabel(QStringLiteral("メールの送信記録を残すかどうか指定します。"), 240, 240, Frame3);
    Option13 = make<QRadioButton>(QStringLiteral("残す"), 840, 600, 735, 180, Frame3);
    Option14 = make<QRadioButton>(QStringLiteral("残さない"), 2160, 600, 975, 180, Frame3);
    Option14->setChecked(true);
    Frame4 = make<QGroupBox>(QStringLiteral("ログの内容："), 240, 960, 3495, 1095, Frame3);
    Check1 = make<QCheckBox>(QStringLiteral("日付"), 480, 360, 735, 180, Frame4);
    Check2 = make<QCheckBox>(QStringLiteral("送信アドレス"), 1800, 360, 1335, 180, Frame4);
    Check3 = make<QCheckBox>(QStringLiteral("件名"), 480, 720, 735, 180, Frame4);
    Check4 = make<QCheckBox>(QStringLiteral("メール本文"), 1800, 720, 1215, 180, Frame4);
    for (QCheckBox* box : {Check1, Check2, Check3, Check4}) {
        box->setChecked(true);
        // A greyed box becomes an ordinary one once the user has clicked it.
        connect(box, &QCheckBox::clicked, box, [box] {
            if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
        });
    }

    Command1 = make<QPushButton>(QStringLiteral("OK"), 5760, 3840, 1095, 375, this);
    Command1->setDefault(true);
    Command2 = make<QPushButton>(QStringLiteral("キャンセル"), 7080, 3840, 1095, 375, this);

    QWidget* order[] = {Option1,  Option2,  Option5,  Option6, Option7, Option8, Option9,
                        Option10, Option11, Option12, Text1,   Option3, Option4, Command1,
                        Command2, Option13, Option14, Check1,  Check2,  Check3,  Check4};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Selecting an option by mouse or arrow keys runs its click behaviour.
    auto onSelect = [this](QRadioButton* option, void (Form2::*handler)()) {
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    onSelect(Option1, &Form2::Option1_Click);
    onSelect(Option2, &Form2::Option2_Click);
    for (int i = 0; i < int(presets.size()); ++i)
        onSelect(presetOption(i), &Form2::Option1_Click);
    onSelect(Option13, &Form2::Option13_Click);
    onSelect(Option14, &Form2::Option14_Click);
    connect(Text1, &QLineEdit::textChanged, this, &Form2::Text1_Change);
    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
}

QRadioButton* Form2::presetOption(int index) const {
    QRadioButton* const options[] = {Option5, Option6,  Option7,  Option8,
                                     Option9, Option10, Option11, Option12};
    return options[index];
}

void Form2::Form_Load() {
    if (const Form1* main = Form::loaded<Form1>()) centreOver(*main, false);

    // An option selected from code runs its click, even one already selected by design.
    const AppState& s = Module1::state();
    if (s.strTerminal == u"NoLimit") {
        Option1->setChecked(true);
        Option1_Click();
    } else if (s.strTerminal == u"Option") {
        Option2->setChecked(true);
        Option2_Click();
        Text1->setText(QString::number(s.intMaxString)); // Text1_Change sets Label3
    } else {
        for (int i = 0; i < int(presets.size()); ++i) {
            if (s.strTerminal != QStringView(presets[i].terminal)) continue;
            presetOption(i)->setChecked(true);
            Option1_Click();
        }
    }

    (s.blnEnter ? Option4 : Option3)->setChecked(true);
    if (s.blnLogOutput) {
        Option13->setChecked(true);
        Option13_Click();
    } else {
        Option14->setChecked(true);
        Option14_Click();
    }

    showFlag(Check1, s.intLogDate);
    showFlag(Check2, s.intLogAddress);
    showFlag(Check3, s.intLogSubject);
    showFlag(Check4, s.intLogMessage);
}

void Form2::Option1_Click() {
    Text1->setEnabled(false);
}
void Form2::Option2_Click() {
    Text1->setEnabled(true);
}

void Form2::Option13_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{Frame4, Check1, Check2, Check3, Check4})
        w->setEnabled(true);
}

void Form2::Option14_Click() {
    for (QWidget* w : std::initializer_list<QWidget*>{Frame4, Check1, Check2, Check3, Check4})
        w->setEnabled(false);
}

void Form2::Text1_Change() {
    Label3->setText(customLimitCaption(Text1->text()));
    Label3->adjustSize();
}

void Form2::Command1_Click() {
    AppState& s = Module1::state();
    if (Option1->isChecked()) {
        s.strTerminal = QStringLiteral("NoLimit");
    } else if (Option2->isChecked()) {
        s.strTerminal = QStringLiteral("Option");
        if (const auto figure = acceptedCustomFigure(Text1->text())) s.intMaxString = *figure;
    } else {
        for (int i = 0; i < int(presets.size()); ++i) {
            if (!presetOption(i)->isChecked()) continue;
            s.strTerminal = QString::fromUtf16(presets[i].terminal);
            s.intMaxString = presets[i].maxString;
            break;
        }
    }

    s.blnEnter = !Option3->isChecked();

    if (Option13->isChecked()) {
        s.blnLogOutput = true;
        s.intLogDate = tickOf(Check1);
        s.intLogAddress = tickOf(Check2);
        s.intLogSubject = tickOf(Check3);
        s.intLogMessage = tickOf(Check4);
    } else {
        s.blnLogOutput = false;
        s.intLogDate = keptFlag(s.intLogDate);
        s.intLogAddress = keptFlag(s.intLogAddress);
        s.intLogSubject = keptFlag(s.intLogSubject);
        s.intLogMessage = keptFlag(s.intLogMessage);
    }

    if (Form1* main = Form::loaded<Form1>()) main->applyCaption();
    Module1::UpdateByteCount();
    unload();
}

void Form2::Command2_Click() {
    unload();
}
