// The main window's layout, start-up, shut-down and commands.
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/body_file.h"
#include "app/caption.h"
#include "app/saving.h"
#include "app/send_request.h"
#include "counter/body_edit.h"
#include "counter/update_byte_count.h"
#include "platform/app_dir.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/named_actions.h"
#include "platform/text_file.h"
#include "platform/twips.h"
#include "platform/ui_services.h"
#include "send/nmail.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int designClientWidth = 6270;
constexpr int designClientHeight = 3855;
constexpr int bodyTop = 1680;
constexpr Qt::WindowStates notNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;


QPushButton* makeButton(const QString& caption, QRect geometry, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

} // namespace

Form1::Form1() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(Module1::programTitle));
    setWindowIcon(appicon::icon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    client = new QWidget(this);
    layout->addWidget(client);

    buildControls();
    buildMenu();

    resize(twips::toPixels(designClientWidth),
           twips::toPixels(designClientHeight) + menuBar->sizeHint().height());
}

void Form1::buildControls() {
    Label3 = makeAutoSizeLabel(QStringLiteral("送信先："), 240, 240, client);
    Text3 = new DirectInputLineEdit(client);
    Text3->setGeometry(twips::rect(960, 240, 3975, 270));
    Command1 = makeButton(QStringLiteral("送信"), twips::rect(5160, 120, 975, 375), client);
    Label4 = makeAutoSizeLabel(QStringLiteral("件 　名："), 240, 600, client);
    Text2 = new QLineEdit(client);
    Text2->setGeometry(twips::rect(960, 600, 5175, 270));

    Line1 = new EtchedLine(EtchedLine::Shadow, client);
    Line1->setTwips(0, 0, 6480);
    Line2 = new EtchedLine(EtchedLine::Highlight, client);
    Line2->setTwips(0, 15, 6480);
    Line3 = new EtchedLine(EtchedLine::Shadow, client);
    Line3->setTwips(0, 1080, 6480);
    Line4 = new EtchedLine(EtchedLine::Highlight, client);
    Line4->setTwips(0, 1095, 6480);

    Label2 = makeAutoSizeLabel(QStringLiteral("現在のバイト数(半角あたり)："), 120, 1200, client);
    Label2->setFont(fonts::japanese(12));
    Label2->adjustSize();

    Label1 = new QLabel(QStringLiteral("0"), client);
    Label1->setFont(fonts::japanese(12, true));
    Label1->setGeometry(twips::rect(3000, 1200, 780, 315));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Label1->setLineWidth(1);
    // The counter repaints on every keystroke: filling its own background with the window's
    // colour looks the same as letting the window show through, and spares repainting the
    // window beneath it each time.
    Label1->setAutoFillBackground(true);
    Label1->setBackgroundRole(QPalette::Window);
    {
        QPalette palette = Label1->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        Label1->setPalette(palette);
    }

    Command6 = makeButton(QStringLiteral("コピー"), twips::rect(3840, 1200, 735, 375), client);
    Command2 = makeButton(QStringLiteral("全消去"), twips::rect(4680, 1200, 735, 375), client);
    Command3 = makeButton(QStringLiteral("終了"), twips::rect(5520, 1200, 735, 375), client);

    Text1 = new BodyEdit(client);
    Text1->setFont(fonts::japanese(12));
    Text1->setGeometry(twips::rect(0, bodyTop, 6255, 2175));
    setTextColour(Text1, QColor(0, 0, 0));

    // Names for screen readers where no caption says it (the rest come from their captions).
    Text3->setAccessibleName(QStringLiteral("送信先"));
    Text2->setAccessibleName(QStringLiteral("件名"));
    Text1->setAccessibleName(QStringLiteral("本文"));
    Label1->setAccessibleName(QStringLiteral("現在のバイト数"));

    // Focus cycles body, recipient, subject, then send, copy, clear, exit.
    setTabOrder(Text1, Text3);
    setTabOrder(Text3, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command6);
    setTabOrder(Command6, Command2);
    setTabOrder(Command2, Command3);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command6, &QPushButton::clicked, this, &Form1::Command6_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Text3, &DirectInputLineEdit::clicked, this, &Form1::Text3_Click);
    connect(Text1, &BodyEdit::Change, this, &Form1::Text1_Change);
    connect(Text1, &BodyEdit::GotFocus, this, &Form1::Text1_GotFocus);
}

void Form1::buildMenu() {
    mnuMenu = menuBar->addMenu(QStringLiteral("メニュー"));
    mnuSetting = mnuMenu->addAction(QStringLiteral("環境設定"));
    mnuSmtp = mnuMenu->addAction(QStringLiteral("メールの設定"));
    mnuAddressbook = mnuMenu->addAction(QStringLiteral("アドレス帳を開く"));
    mnuLog = mnuMenu->addAction(QStringLiteral("ログの表示"));
    mnuLog->setEnabled(false);
    mnuMenu->addSeparator();
    mnuExit = mnuMenu->addAction(QStringLiteral("終了"));
    mnuHelpmenu = menuBar->addMenu(QStringLiteral("ヘルプ"));
    mnuHelp = mnuHelpmenu->addAction(QStringLiteral("ヘルプ"));
    mnuHelpmenu->addSeparator();
    mnuAbout = mnuHelpmenu->addAction(QStringLiteral("バージョン情報"));

    connect(mnuSetting, &QAction::triggered, this, &Form1::mnuSetting_Click);
    connect(mnuSmtp, &QAction::triggered, this, &Form1::mnuSmtp_Click);
    connect(mnuAddressbook, &QAction::triggered, this, &Form1::mnuAddressbook_Click);
    connect(mnuLog, &QAction::triggered, this, &Form1::mnuLog_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);
    connect(mnuHelp, &QAction::triggered, this, &Form1::mnuHelp_Click);
    connect(mnuAbout, &QAction::triggered, this, &Form1::mnuAbout_Click);
}

void Form1::applyCaption() {
    const AppState& s = Module1::state();
    setWindowTitle(mainWindowCaption(s.strTerminal, s.intMaxString));
}

void Form1::Form_Load() {
    AppState& s = Module1::state();
    setWindowTitle(QString::fromLatin1(Module1::programTitle));
    s.intMaxString = 250;
    s.strTerminal = QStringLiteral("NoLimit");
    s.blnEnter = false;
    s.strIniPath = Module1::AppFilePath(QStringLiteral("korinto.ini"));
    s.strLogPath = Module1::AppFilePath(QStringLiteral("mail.log"));
    readSettings();

    s.strDatPath = Module1::AppFilePath(QStringLiteral("korinto.dat"));
    if (const auto lines = textfile::readLines(s.strDatPath)) Text1->setText(restoreBody(*lines));

    s.strAddressPath = Module1::AppFilePath(QStringLiteral("address1.dat"));
    if (Form* book = Form::named(QStringLiteral("Form5"))) book->load();

    if (QFileInfo::exists(s.strLogPath)) mnuLog->setEnabled(true);
    QDir::setCurrent(appdir::path());
    NMailInitializeWinSock();
    NMailSetParameter(0, 8192, 32796);
    applyCaption();
    Text1->setFocus();
}

void Form1::Form_Unload() {
    const AppState& s = Module1::state();
    writeSettings();
    saveOrReport(s.strDatPath, bodyFileContent(Text1->text()));
    // Every other window still loaded goes too, in load order.
    for (Form* form : Form::loadedForms())
        if (form != this) form->unload();
}

void Form1::updateMinimumSize() {
    // The minimum is an outer size: wait until the window system has put its frame around us.
    const QSize extra = frameExtra();
    if (extra.isNull()) return;
    setMinimumSize(qMax(0, twips::toPixelsAtLeast(minWidthTwips) - extra.width()),
                   qMax(0, twips::toPixelsAtLeast(minHeightTwips) - extra.height()));
}

bool Form1::event(QEvent* e) {
    // The frame is known only once the window system has framed the window.
    switch (e->type()) {
    case QEvent::Show:
    case QEvent::Move:
        updateMinimumSize();
        settleNormalFrame();
        break;
    case QEvent::Resize:
        settleNormalFrame();
        break;
    case QEvent::WindowStateChange:
        if (isVisible() && !(windowState() & notNormal)) unseenPlacement_.reset();
        break;
    default:
        break;
    }
    return Form::event(e);
}

void Form1::readSettings() {
    const auto stored = settingsfile::read(Module1::state().strIniPath);
    if (!stored) return;
    // Position and size first, so they become the normal placement; the state follows.
    const int top =
        settingsfile::clampEdge(stored->top.value_or(twipsTop()), twips::screenHeight());
    const int left =
        settingsfile::clampEdge(stored->left.value_or(twipsLeft()), twips::screenWidth());
    if (stored->top || stored->left || top != twipsTop() || left != twipsLeft())
        moveTwips(left, top);
    const int height = stored->height.value_or(twipsHeight());
    const int width = stored->width.value_or(twipsWidth());
    if (stored->height || stored->width) {
        setTwipsHeight(height);
        setTwipsWidth(width);
        outerSizeDue_ = QSize(width, height);
    }
    const int state = settingsfile::windowStateOf(stored->windowState);
    if (state != 0) {
        unseenPlacement_ = settingsfile::Placement{top, left, height, width};
        setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
    }
    settingsfile::applyTo(Module1::state(), *stored);
    if (stored->subject) Text2->setText(*stored->subject);
}

void Form1::writeSettings() {
    const AppState& s = Module1::state();
    const Qt::WindowStates state = windowState();
    const std::int16_t stateValue = state & Qt::WindowMinimized ? 1 : state & notNormal ? 2 : 0;
    // The normal placement is known without restoring the window, which would only flicker
    // before it closes.
    const auto record = settingsfile::recordFrom(s, Text2->text(), stateValue, normalPlacement());
    saveOrReport(s.strIniPath, settingsfile::content(record));
}

settingsfile::Placement Form1::normalPlacement() const {
    if (!(windowState() & notNormal)) return {twipsTop(), twipsLeft(), twipsHeight(), twipsWidth()};
    if (unseenPlacement_) return *unseenPlacement_;
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const QRect outer = normal.marginsAdded(normalMargins_);
    return {twips::fromPixels(outer.y()), twips::fromPixels(outer.x()),
            twips::fromPixels(outer.height()), twips::fromPixels(outer.width())};
}

void Form1::settleNormalFrame() {
    if (!isVisible() || (windowState() & notNormal)) return;
    const QSize extra = frameExtra();
    if (extra.isNull()) return;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    normalMargins_ = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                              frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (!outerSizeDue_) return;
    const QSize outer = *outerSizeDue_;
    outerSizeDue_.reset();
    resize(qMax(0, twips::toPixels(outer.width()) - extra.width()),
           qMax(0, twips::toPixels(outer.height()) - extra.height()));
}

void Form1::Form_Framed() {
    updateMinimumSize();
    settleNormalFrame();
    Form_Resize();
}

void Form1::Form_Resize() {
    if (isMinimized()) return;
    const QSize extra = frameExtra();
    if (extra.isNull()) return;
    const int minWidth = twips::toPixelsAtLeast(minWidthTwips) - extra.width();
    const int minHeight = twips::toPixelsAtLeast(minHeightTwips) - extra.height();
    if (width() < minWidth || height() < minHeight)
        resize(qMax(width(), minWidth), qMax(height(), minHeight));
    // The body spans the client area's width and reaches its bottom edge.
    const int top = twips::toPixels(bodyTop);
    Text1->setGeometry(0, top, client->width(), qMax(0, client->height() - top));
    const int right = twips::fromPixels(width());
    for (EtchedLine* line : {Line1, Line2, Line3, Line4})
        line->setTwips(0, twips::fromPixels(line->y()), right);
}

void Form1::Command1_Click() {
    AppState& s = Module1::state();
    if (const auto refusal = sendRequestRefusal(Text3->text(), s)) {
        ui::messageBox(*refusal);
        return;
    }
    s.strSendTo = Text3->text();
    s.strSubject = Text2->text();
    s.strMessage = Text1->text();
    if (Form* sendWindow = Form::named(QStringLiteral("Form4"))) sendWindow->showModeless();
}

void Form1::Command6_Click() {
    // Line breaks as this desktop's programs expect them on the clipboard: a line feed each.
    ui::setClipboardText(Text1->toPlainText());
    setTextColour(Text1, QColor(192, 192, 192));
}

void Form1::Command2_Click() {
    Text2->clear();
    Text3->clear();
    Text1->setText(QString());
    Text1->setFocus();
}

void Form1::Command3_Click() { unload(); }

void Form1::Text3_Click() {
    if (!Text3->text().isEmpty()) return;
    if (Form* book = Form::named(QStringLiteral("Form5"))) book->showModal();
}

void Form1::Text1_Change() { Module1::UpdateByteCount(); }

void Form1::Text1_GotFocus() { setTextColour(Text1, QColor(0, 0, 0)); }

static void showModalNamed(const char* name) {
    if (Form* form = Form::named(QString::fromLatin1(name))) form->showModal();
}

void Form1::mnuSetting_Click() { showModalNamed("Form2"); }
void Form1::mnuSmtp_Click() { showModalNamed("Form3"); }
void Form1::mnuAddressbook_Click() { showModalNamed("Form5"); }
void Form1::mnuLog_Click() { ui::openInEditor(Module1::state().strLogPath); }
void Form1::mnuExit_Click() { Command3_Click(); }
void Form1::mnuHelp_Click() { namedactions::run(QStringLiteral("OpenHelp")); }
void Form1::mnuAbout_Click() { showModalNamed("frmAbout"); }
