// The environment settings dialog: layout, filling from AppState and storing on OK.
#include "settings/environment_dialog.h"

#include "app/app_state.h"
#include "platform/conversions.h"
#include "platform/direct_input_line_edit.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/object_names.h"
#include "platform/option_group.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <type_traits>

namespace {

// Layout figures, sizes and positions alike, are in the unit twips::rect takes. The lowest and
// rightmost controls must stay inside these two: the frames on the right end at 4320 + 3975 =
// 8295, the buttons at 3840 + 375 = 4215.
constexpr int clientWidth = 8385;
constexpr int clientHeight = 4365;
// Doubled for the byte caption this gives 32766, which still fits an int16_t; 16384 would give
// 32768, which does not.
constexpr std::int16_t maxCustomFigure = 16383;

// The name is what AppState keeps and what onLoad compares, so changing its spelling here makes a
// stored choice match no option.
struct Preset {
    const char16_t* carrier;
    // Goes into AppState::maxCharacters on OK. The option captions in the constructor spell out
    // the same figure by hand, so the two must be changed together.
    std::int16_t maxCharacters;
};

// iModeOption to jSkyOption, in the order OK examines them.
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

// Builds one captioned control, owned by its parent and placed relative to it, from figures in the
// dialog's layout unit. A control inside a frame therefore takes its position from the frame's
// corner, not the window's.
template <typename Widget>
Widget* make(const QString& caption, int left, int top, int width, int height, QWidget* parent) {
    auto* widget = new Widget(caption, parent);
    QRect geometry = twips::rect(left, top, width, height);
    // This style draws a wider and taller indicator than the design's; an option or box grows
    // to the right rather than cut its caption, and about its row rather than cut its indicator.
    // Buttons keep their design size.
    if constexpr (std::is_same_v<Widget, QRadioButton> || std::is_same_v<Widget, QCheckBox>) {
        widget->ensurePolished(); // the frame's style sheet reaches the size hint only then
        const QSize hint = widget->sizeHint();
        geometry.setWidth(qMax(geometry.width(), hint.width()));
        if (hint.height() > geometry.height()) {
            // The odd pixel goes below: a hint of 17 on a row of 12 gives grow = 5, so the top
            // rises by 2 and the bottom drops by 3, exactly 17 in all.
            const int grow = hint.height() - geometry.height();
            geometry.adjust(0, -(grow / 2), 0, grow - grow / 2);
        }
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
    // Tristate goes off for every flag but 2, so that clicks on an ordinary box only switch
    // between ticked and unticked and never reach grey.
    box->setTristate(flag == 2);
    box->setCheckState(flag == 1 ? Qt::Checked : flag == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

// A box still grey counts as unticked, so a flag loaded as 2 and left alone is stored as 0.
std::int16_t tickOf(const QCheckBox* box) {
    return box->checkState() == Qt::Checked ? 1 : 0;
}

// A flag that no box can show faithfully is not kept.
std::int16_t keptFlag(std::int16_t flag) {
    return flag == 1 ? 1 : 0;
}

} // namespace

// Works in double and prints without exponent or decimals, so a long entry cannot overflow an
// integer on the way: "250" gives 500. It does not judge the entry; "20000" shows 40000 although
// acceptedCustomFigure refuses it.
QString customLimitCaption(const QString& text) {
    // + 0.0 turns the -0 of "-0.4" into 0.
    const double doubled = convert::roundHalfEven(convert::leadingNumber(text)) * 2.0 + 0.0;
    return QStringLiteral("文字(") + QString::number(doubled, 'f', 0) + QStringLiteral("Bytes)");
}

// Decides whether OK takes the typed figure; nothing comes back for a refused one, and the caller
// then leaves the stored limit alone. "0" and "16383" pass, "16384" does not.
std::optional<std::int16_t> acceptedCustomFigure(const QString& text) {
    // The empty test must come first, since front() needs a character. A sign, a blank or a
    // full-width digit in front is refused here, before any conversion.
    if (text.isEmpty() || text.front() < u'0' || text.front() > u'9') return std::nullopt;
    const auto figure = convert::toInt16(text);
    if (!figure || *figure < 0 || *figure > maxCustomFigure) return std::nullopt;
    return figure;
}

// Builds the controls with their design defaults and wires them up; AppState is not read until
// onLoad. The defaults are set before the signals are connected, so no handler runs during
// construction.
EnvironmentDialog::EnvironmentDialog(QWidget* placedOver)
    : Dialog(placedOver) {
    setObjectName(QStringLiteral("EnvironmentDialog"));
    makeFixedDialog(QStringLiteral("Korinto - 環境設定"), clientWidth, clientHeight);

    limitGroup = make<QGroupBox>(QStringLiteral("入力文字数の制限(全角文字数で指定)："), 120, 120,
                                 3975, 4095, this);
    noLimitOption = make<QRadioButton>(QStringLiteral("しない"), 240, 360, 855, 180, limitGroup);
    customLimitOption =
        make<QRadioButton>(QStringLiteral("任意指定"), 240, 720, 1095, 180, limitGroup);
    customLimitOption->setChecked(true);
    customFigureBox = new DirectInputLineEdit(limitGroup);
    customFigureBox->setGeometry(twips::rect(1440, 720, 495, 270));
    customFigureBox->setAlignment(Qt::AlignRight);
    // Must agree with the 500 written into customByteLabel below: the label is not yet connected,
    // so nothing computes it here.
    customFigureBox->setText(QStringLiteral("250"));
    customFigureBox->setAccessibleName(QStringLiteral("任意指定の文字数"));
    customByteLabel = makeAutoSizeLabel(QStringLiteral("文字(500Bytes)"), 2040, 720, limitGroup);
    iModeOption =
        make<QRadioButton>(QStringLiteral("i-mode (250文字)"), 240, 1080, 1695, 180, limitGroup);
    jPhoneOption =
        make<QRadioButton>(QStringLiteral("J-Phone (157文字)"), 240, 1440, 1815, 180, limitGroup);
    tuKaOption =
        make<QRadioButton>(QStringLiteral("TU-KA (157文字)"), 240, 1800, 1695, 180, limitGroup);
    cdmaOneOption =
        make<QRadioButton>(QStringLiteral("cdmaOne (950文字)"), 240, 2160, 1815, 180, limitGroup);
    hOption = make<QRadioButton>(QStringLiteral("Hﾞ (2450文字)"), 240, 2520, 1455, 180, limitGroup);
    docomoPhsOption = make<QRadioButton>(QStringLiteral("DoCoMo PHS (1500文字)"), 240, 2880, 2415,
                                         180, limitGroup);
    astelOption =
        make<QRadioButton>(QStringLiteral("ASTEL (470文字)"), 240, 3240, 1815, 180, limitGroup);
    jSkyOption =
        make<QRadioButton>(QStringLiteral("J-SKY (3000文字)"), 240, 3600, 1815, 180, limitGroup);

    lineBreakGroup =
        make<QGroupBox>(QStringLiteral("改行のカウント："), 4320, 120, 3975, 975, this);
    lineBreakNote = makeAutoSizeLabel(QStringLiteral("改行を2バイトとしてカウントします。"), 240,
                                      240, lineBreakGroup);
    lineBreaksIgnoredOption =
        make<QRadioButton>(QStringLiteral("しない"), 840, 600, 855, 180, lineBreakGroup);
    lineBreaksIgnoredOption->setChecked(true);
    lineBreaksCountedOption =
        make<QRadioButton>(QStringLiteral("する"), 2160, 600, 735, 180, lineBreakGroup);

    logGroup = make<QGroupBox>(QStringLiteral("ログファイル："), 4320, 1200, 3975, 2175, this);
    logNote = makeAutoSizeLabel(QStringLiteral("メールの送信記録を残すかどうか指定します。"), 240,
                                240, logGroup);
    keepLogOption = make<QRadioButton>(QStringLiteral("残す"), 840, 600, 735, 180, logGroup);
    noLogOption = make<QRadioButton>(QStringLiteral("残さない"), 2160, 600, 975, 180, logGroup);
    noLogOption->setChecked(true);
    // Nested in logGroup, so its position counts from that frame and those of its four boxes from
    // this one.
    logContentGroup =
        make<QGroupBox>(QStringLiteral("ログの内容："), 240, 960, 3495, 1095, logGroup);
    logDateCheck = make<QCheckBox>(QStringLiteral("日付"), 480, 360, 735, 180, logContentGroup);
    logAddressCheck =
        make<QCheckBox>(QStringLiteral("送信アドレス"), 1800, 360, 1335, 180, logContentGroup);
    logSubjectCheck = make<QCheckBox>(QStringLiteral("件名"), 480, 720, 735, 180, logContentGroup);
    logMessageCheck =
        make<QCheckBox>(QStringLiteral("メール本文"), 1800, 720, 1215, 180, logContentGroup);
    for (QCheckBox* box : {logDateCheck, logAddressCheck, logSubjectCheck, logMessageCheck}) {
        box->setChecked(true);
        // A greyed box becomes an ordinary one once the user has clicked it.
        connect(box, &QCheckBox::clicked, box, [box] {
            // From grey, the first click ticks the box; with tristate then off, no later click
            // brings the grey back.
            if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
        });
    }

    okButton = make<QPushButton>(QStringLiteral("OK"), 5760, 3840, 1095, 375, this);
    okButton->setDefault(true);
    cancelButton = make<QPushButton>(QStringLiteral("キャンセル"), 7080, 3840, 1095, 375, this);
    setCancelButton(cancelButton);

    // Tab order, which is not the order on screen: the figure box follows all ten limit options,
    // and OK and Cancel come before the log controls.
    QWidget* order[] = {noLimitOption,
                        customLimitOption,
                        iModeOption,
                        jPhoneOption,
                        tuKaOption,
                        cdmaOneOption,
                        hOption,
                        docomoPhsOption,
                        astelOption,
                        jSkyOption,
                        customFigureBox,
                        lineBreaksIgnoredOption,
                        lineBreaksCountedOption,
                        okButton,
                        cancelButton,
                        keepLogOption,
                        noLogOption,
                        logDateCheck,
                        logAddressCheck,
                        logSubjectCheck,
                        logMessageCheck};
    // Links each entry to the one before it, hence the start at 1. The pairs must run front to
    // back, because each call places its second widget right after its first.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // One group per frame, each entered by Tab at its selected option.
    makeOptionGroup({noLimitOption, customLimitOption, iModeOption, jPhoneOption, tuKaOption,
                     cdmaOneOption, hOption, docomoPhsOption, astelOption, jSkyOption},
                    this);
    makeOptionGroup({lineBreaksIgnoredOption, lineBreaksCountedOption}, this);
    makeOptionGroup({keepLogOption, noLogOption}, this);

    // Selecting an option by mouse or arrow keys runs its click behaviour.
    auto onSelect = [this](QRadioButton* option, void (EnvironmentDialog::*handler)()) {
        // toggled also fires for the option that loses the selection, so only the one switched on
        // may run its handler. Calling setChecked on an option already on fires nothing at all,
        // which is why onLoad calls the handlers itself.
        connect(option, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    onSelect(noLimitOption, &EnvironmentDialog::lockCustomFigure);
    onSelect(customLimitOption, &EnvironmentDialog::unlockCustomFigure);
    for (int i = 0; i < int(presets.size()); ++i)
        onSelect(presetOption(i), &EnvironmentDialog::lockCustomFigure);
    onSelect(keepLogOption, &EnvironmentDialog::enableLogContent);
    onSelect(noLogOption, &EnvironmentDialog::disableLogContent);
    // Fires only when the text really changes. Loading a stored 250 over the design's 250 is
    // silent, and the label is right already.
    connect(customFigureBox, &QLineEdit::textChanged, this,
            &EnvironmentDialog::updateCustomByteLabel);
    connect(okButton, &QPushButton::clicked, this, &EnvironmentDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &EnvironmentDialog::cancel);

    nameObjects({
        {limitGroup, "limitGroup"},
        {noLimitOption, "noLimitOption"},
        {customLimitOption, "customLimitOption"},
        {customFigureBox, "customFigureBox"},
        {customByteLabel, "customByteLabel"},
        {iModeOption, "iModeOption"},
        {jPhoneOption, "jPhoneOption"},
        {tuKaOption, "tuKaOption"},
        {cdmaOneOption, "cdmaOneOption"},
        {hOption, "hOption"},
        {docomoPhsOption, "docomoPhsOption"},
        {astelOption, "astelOption"},
        {jSkyOption, "jSkyOption"},
        {lineBreakGroup, "lineBreakGroup"},
        {lineBreakNote, "lineBreakNote"},
        {lineBreaksIgnoredOption, "lineBreaksIgnoredOption"},
        {lineBreaksCountedOption, "lineBreaksCountedOption"},
        {logGroup, "logGroup"},
        {logNote, "logNote"},
        {keepLogOption, "keepLogOption"},
        {noLogOption, "noLogOption"},
        {logContentGroup, "logContentGroup"},
        {logDateCheck, "logDateCheck"},
        {logAddressCheck, "logAddressCheck"},
        {logSubjectCheck, "logSubjectCheck"},
        {logMessageCheck, "logMessageCheck"},
        {okButton, "okButton"},
        {cancelButton, "cancelButton"},
    });
}

// Must list the options in the order of presets, as one index is used for both. The index is not
// checked and has to be 0 to 7.
QRadioButton* EnvironmentDialog::presetOption(int index) const {
    QRadioButton* const options[] = {iModeOption, jPhoneOption,    tuKaOption,  cdmaOneOption,
                                     hOption,     docomoPhsOption, astelOption, jSkyOption};
    return options[index];
}

// Brings the controls from their design defaults to what AppState holds. It only reads the state;
// storeAndClose is the way back.
void EnvironmentDialog::onLoad() {
    if (placedOver()) centreOver(*placedOver(), false);

    // An option selected from code runs its click, even one already selected by design.
    const AppState& s = appState();
    // Only a custom limit puts the stored figure into the box. For the other kinds the box is
    // locked with the text it already holds.
    switch (s.carrier.kind()) {
    case Carrier::Kind::NoLimit:
        noLimitOption->setChecked(true);
        lockCustomFigure();
        break;
    case Carrier::Kind::Custom:
        customLimitOption->setChecked(true);
        unlockCustomFigure();
        customFigureBox->setText(
            QString::number(s.maxCharacters)); // updateCustomByteLabel sets customByteLabel
        break;
    case Carrier::Kind::Named:
        // The names differ, so at most one entry matches. If none does, the selection stays as it
        // was, which after construction is the custom option.
        for (int i = 0; i < int(presets.size()); ++i) {
            if (s.carrier.name() != QStringView(presets[i].carrier)) continue;
            presetOption(i)->setChecked(true);
            lockCustomFigure();
        }
        break;
    }

    (s.countLineBreaks ? lineBreaksCountedOption : lineBreaksIgnoredOption)->setChecked(true);
    if (s.logOutput) {
        keepLogOption->setChecked(true);
        enableLogContent();
    } else {
        noLogOption->setChecked(true);
        // Needed although the option was just checked: noLogOption is on by design, so checking it
        // again emits no signal and the log boxes would stay enabled.
        disableLogContent();
    }

    // The flags are shown even when no log is kept, so the boxes hold the stored choice if the
    // user then turns the log on.
    showFlag(logDateCheck, s.logDate);
    showFlag(logAddressCheck, s.logAddress);
    showFlag(logSubjectCheck, s.logSubject);
    showFlag(logMessageCheck, s.logMessage);
}

// Only bars typing; the text stays and can be used again once the custom option is selected.
void EnvironmentDialog::lockCustomFigure() {
    customFigureBox->setEnabled(false);
}
void EnvironmentDialog::unlockCustomFigure() {
    customFigureBox->setEnabled(true);
}

// Names each box besides the frame, because a widget disabled by its own call stays disabled when
// its parent is enabled. The list must therefore match the one in disableLogContent.
void EnvironmentDialog::enableLogContent() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             logContentGroup, logDateCheck, logAddressCheck, logSubjectCheck, logMessageCheck})
        w->setEnabled(true);
}

void EnvironmentDialog::disableLogContent() {
    for (QWidget* w : std::initializer_list<QWidget*>{
             logContentGroup, logDateCheck, logAddressCheck, logSubjectCheck, logMessageCheck})
        w->setEnabled(false);
}

void EnvironmentDialog::updateCustomByteLabel() {
    customByteLabel->setText(customLimitCaption(customFigureBox->text()));
    // The label has no layout to size it, so it must be refitted whenever the number of digits
    // changes, or a longer caption would be cut.
    customByteLabel->adjustSize();
}

// Copies the controls into AppState, announces the change and closes. No entry keeps the dialog
// open, not even a refused figure.
void EnvironmentDialog::storeAndClose() {
    AppState& s = appState();
    if (noLimitOption->isChecked()) {
        s.carrier = Carrier::noLimit();
    } else if (customLimitOption->isChecked()) {
        s.carrier = Carrier::custom();
        // With a refused figure the carrier still becomes custom, but the earlier limit stays:
        // after J-Phone, an entry of "20000" leaves 157.
        if (const auto figure = acceptedCustomFigure(customFigureBox->text()))
            s.maxCharacters = *figure;
    } else {
        // The ten limit options exclude one another, so once the first two are ruled out one
        // preset is checked; for ASTEL it stores the name and 470.
        for (int i = 0; i < int(presets.size()); ++i) {
            if (!presetOption(i)->isChecked()) continue;
            s.carrier = Carrier::named(QString::fromUtf16(presets[i].carrier));
            s.maxCharacters = presets[i].maxCharacters;
            break;
        }
    }

    s.countLineBreaks = !lineBreaksIgnoredOption->isChecked();

    if (keepLogOption->isChecked()) {
        s.logOutput = true;
        s.logDate = tickOf(logDateCheck);
        s.logAddress = tickOf(logAddressCheck);
        s.logSubject = tickOf(logSubjectCheck);
        s.logMessage = tickOf(logMessageCheck);
    } else {
        s.logOutput = false;
        // Taken from the state, not from the boxes: ticks changed before the log was turned off
        // are dropped, and a stored 2 becomes 0.
        s.logDate = keptFlag(s.logDate);
        s.logAddress = keptFlag(s.logAddress);
        s.logSubject = keptFlag(s.logSubject);
        s.logMessage = keptFlag(s.logMessage);
    }

    // Comes after the last field is written, so that a receiver reading AppState finds the
    // complete new settings. It is sent on every OK, even when nothing differs.
    Q_EMIT settingsChanged();
    unload();
}

// Needs no undo, since nothing reaches AppState before OK, and settingsChanged is not sent.
void EnvironmentDialog::cancel() {
    unload();
}
