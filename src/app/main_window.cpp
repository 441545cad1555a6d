// The main window's layout, start-up, shut-down and commands.
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/body_file.h"
#include "app/caption.h"
#include "app/saving.h"
#include "counter/body_edit.h"
#include "platform/accessible_names.h"
#include "platform/buttons.h"
#include "platform/design_colours.h"
#include "platform/dialog.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/figure_box.h"
#include "platform/first_paint.h"
#include "platform/fonts.h"
#include "platform/input_guard.h"
#include "platform/labels.h"
#include "platform/menu_bar_icon.h"
#include "platform/object_names.h"
#include "platform/readable_copy.h"
#include "platform/text_file.h"
#include "platform/twips.h"
#include "platform/ui_services.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace {

constexpr int designClientWidth = 6270;
constexpr int designClientHeight = 3855;
constexpr int bodyTop = 1680;
constexpr Qt::WindowStates notNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// The body's text colour, on the white it was chosen for, so it stays readable under any palette.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, colour);
    palette.setColor(QPalette::Base, QColor(255, 255, 255));
    widget->setPalette(palette);
}

BodyRules bodyRules(const AppState& s) {
    return {activeByteLimit(s.carrier, s.maxCharacters), s.countLineBreaks};
}

// The count and the limit as a screen reader's where-am-I reads them in the body: the counter
// is not focused there, so its figure is never heard while typing.
void describeCount(BodyEdit* body, const AppState& s) {
    const QString count = QString::number(body->measuredCount());
    const std::optional<int> limit = activeByteLimit(s.carrier, s.maxCharacters);
    body->setAccessibleDescription(
        limit ? QStringLiteral("%1バイト、上限%2バイト").arg(count).arg(*limit)
              : QStringLiteral("%1バイト、文字数制限なし").arg(count));
}

// The part of each screen that panels leave free, in twips.
QList<QRect> availableScreens() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.append(QRect(twips::fromPixels(area.x()), twips::fromPixels(area.y()),
                           twips::fromPixels(area.width()), twips::fromPixels(area.height())));
    }
    return areas;
}

} // namespace

MainWindow::MainWindow() {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromLatin1(programTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);

    client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    buildControls();
    buildMenu();

    resize(twips::toPixels(designClientWidth),
           twips::toPixels(designClientHeight) + menuBar()->sizeHint().height());
}

void MainWindow::buildControls() {
    recipientLabel = makeAutoSizeLabel(QStringLiteral("送信先："), 240, 240, client);
    recipientBox = new DirectInputLineEdit(client);
    recipientBox->setGeometry(twips::rect(960, 240, 3975, 270));
    sendButton = makeButton(QStringLiteral("送信"), twips::rect(5160, 120, 975, 375), client);
    subjectLabel = makeAutoSizeLabel(QStringLiteral("件 　名："), 240, 600, client);
    subjectBox = new QLineEdit(client);
    subjectBox->setGeometry(twips::rect(960, 600, 5175, 270));

    topShadowLine = new EtchedLine(EtchedLine::Shadow, client);
    topShadowLine->setTwips(0, 0, 6480);
    topHighlightLine = new EtchedLine(EtchedLine::Highlight, client);
    topHighlightLine->setTwips(0, 15, 6480);
    middleShadowLine = new EtchedLine(EtchedLine::Shadow, client);
    middleShadowLine->setTwips(0, 1080, 6480);
    middleHighlightLine = new EtchedLine(EtchedLine::Highlight, client);
    middleHighlightLine->setTwips(0, 1095, 6480);

    byteCounterCaption = makeAutoSizeLabel(QStringLiteral("現在のバイト数(半角あたり)："), 120,
                                           1200, client, fonts::japanese(12));
    fitLabelBefore(byteCounterCaption, twips::toPixels(3000));

    byteCounter = new FigureBox(QStringLiteral("0"), client);
    byteCounter->setGeometry(twips::rect(3000, 1200, 780, 315));
    byteCounter->setDesignFont(fonts::japanese(12, true));
    byteCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The counter repaints on every keystroke: filling its own background spares repainting the
    // window beneath it each time. The red figure is on the light face it was chosen for, so it
    // stays readable under a dark palette too.
    byteCounter->setAutoFillBackground(true);
    byteCounter->setBackgroundRole(QPalette::Window);
    {
        QPalette palette = byteCounter->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        palette.setColor(QPalette::Window, designcolours::face());
        byteCounter->setPalette(palette);
    }

    copyButton = makeButton(QStringLiteral("コピー"), twips::rect(3840, 1200, 735, 375), client);
    clearButton = makeButton(QStringLiteral("全消去"), twips::rect(4680, 1200, 735, 375), client);
    exitButton = makeButton(QStringLiteral("終了"), twips::rect(5520, 1200, 735, 375), client);

    bodyBox = new BodyEdit(client);
    bodyBox->setFont(fonts::japanese(12));
    bodyBox->setGeometry(twips::rect(0, bodyTop, 6255, 2175));
    setTextColour(bodyBox, QColor(0, 0, 0));

    // Names for screen readers where no caption says it (the rest come from their captions).
    recipientBox->setAccessibleName(QStringLiteral("送信先"));
    subjectBox->setAccessibleName(QStringLiteral("件名"));
    bodyBox->setAccessibleName(QStringLiteral("本文"));
    byteCounter->setAccessibleName(QStringLiteral("現在のバイト数"));

    // Focus cycles body, recipient, subject, then send, copy, clear, exit.
    setTabOrder(bodyBox, recipientBox);
    setTabOrder(recipientBox, subjectBox);
    setTabOrder(subjectBox, sendButton);
    setTabOrder(sendButton, copyButton);
    setTabOrder(copyButton, clearButton);
    setTabOrder(clearButton, exitButton);

    connect(sendButton, &QPushButton::clicked, this, &MainWindow::requestSend);
    connect(copyButton, &QPushButton::clicked, this, &MainWindow::copyBody);
    connect(clearButton, &QPushButton::clicked, this, &MainWindow::clearBody);
    connect(exitButton, &QPushButton::clicked, this, &MainWindow::exitProgram);
    connect(recipientBox, &DirectInputLineEdit::clicked, this, &MainWindow::pickRecipient);
    connect(bodyBox, &BodyEdit::countUpdated, this, &MainWindow::updateByteCount);
    connect(bodyBox, &BodyEdit::focusEntered, this, &MainWindow::restoreBodyColour);

    nameObjects({
        {recipientLabel, "recipientLabel"},
        {recipientBox, "recipientBox"},
        {sendButton, "sendButton"},
        {subjectLabel, "subjectLabel"},
        {subjectBox, "subjectBox"},
        {topShadowLine, "topShadowLine"},
        {topHighlightLine, "topHighlightLine"},
        {middleShadowLine, "middleShadowLine"},
        {middleHighlightLine, "middleHighlightLine"},
        {byteCounterCaption, "byteCounterCaption"},
        {byteCounter, "byteCounter"},
        {copyButton, "copyButton"},
        {clearButton, "clearButton"},
        {exitButton, "exitButton"},
        {bodyBox, "bodyBox"},
    });
}

void MainWindow::buildMenu() {
    // The overflow button is hidden while the menus fit; its icon follows the first frame.
    QMenuBar* bar = menubaricon::buildWithoutIcon([this] { return menuBar(); });
    firstpaint::afterFirstPaint(this, bar, [bar] { menubaricon::restore(*bar); });
    mainMenu = menuBar()->addMenu(QStringLiteral("メニュー"));
    environmentAction = mainMenu->addAction(QStringLiteral("環境設定"));
    mailSettingsAction = mainMenu->addAction(QStringLiteral("メールの設定"));
    addressBookAction = mainMenu->addAction(QStringLiteral("アドレス帳を開く"));
    logAction = mainMenu->addAction(QStringLiteral("ログの表示"));
    logAction->setEnabled(false);
    mainMenu->addSeparator();
    exitAction = mainMenu->addAction(QStringLiteral("終了"));
    helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ"));
    helpAction = helpMenu->addAction(QStringLiteral("ヘルプ"));
    helpMenu->addSeparator();
    aboutAction = helpMenu->addAction(QStringLiteral("バージョン情報"));

    connect(environmentAction, &QAction::triggered, this,
            &MainWindow::environmentSettingsRequested);
    connect(mailSettingsAction, &QAction::triggered, this, &MainWindow::mailSettingsRequested);
    connect(addressBookAction, &QAction::triggered, this, &MainWindow::addressBookRequested);
    connect(logAction, &QAction::triggered, this, &MainWindow::showLog);
    connect(exitAction, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(helpAction, &QAction::triggered, this, &MainWindow::helpRequested);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::aboutRequested);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &MainWindow::openFirstMenu);

    nameObjects({
        {mainMenu, "mainMenu"},
        {environmentAction, "environmentAction"},
        {mailSettingsAction, "mailSettingsAction"},
        {addressBookAction, "addressBookAction"},
        {logAction, "logAction"},
        {exitAction, "exitAction"},
        {helpMenu, "helpMenu"},
        {helpAction, "helpAction"},
        {aboutAction, "aboutAction"},
    });
}

void MainWindow::applyCaption() {
    const AppState& s = appState();
    setWindowTitle(mainWindowCaption(s.carrier, s.maxCharacters));
    bodyBox->setRules(bodyRules(s));
    describeCount(bodyBox, s);
}

void MainWindow::applySettings() {
    applyCaption();
    updateByteCount();
}

void MainWindow::start() {
    if (started_) return;
    started_ = true;
    AppState& s = appState();
    setWindowTitle(QString::fromLatin1(programTitle));
    s.maxCharacters = 250;
    s.carrier = Carrier::noLimit();
    s.countLineBreaks = false;
    s.settingsPath = appFilePath(QStringLiteral("korinto.ini"));
    s.logPath = appFilePath(QStringLiteral("mail.log"));
    // Asked first, so that the answer may come while the files are read.
    const outerframe::FrameAhead frameAhead;
    clearUnreadableFiles();
    readSettings();
    // Before the body comes back, so that its count is taken by the settings just read.
    bodyBox->setRules(bodyRules(s));

    s.bodyPath = appFilePath(QStringLiteral("korinto.dat"));
    std::optional<QString> body;
    if (const auto bytes = readKeptFile(s.bodyPath, maxBodyFileSize))
        body = restoreBody(decodeBody(*bytes));
    // A long body is laid out again whenever the body box's width changes: it comes in once the
    // box has the width it keeps, where the window manager has said by now what frame it gives.
    fitToFrameNamedAhead(frameAhead);
    if (body) bodyBox->setText(*body);

    s.addressBookPath = appFilePath(QStringLiteral("address1.dat"));
    // The address book's read waits until the first frame is on the screen: the frame does not
    // show it. Whatever asks for the book sooner loads it then.
    firstpaint::afterFirstPaint(this, this, [this] { finishStartUp(); });

    if (QFileInfo::exists(s.logPath)) logAction->setEnabled(true);
    applyCaption();
    accessiblenames::nameControls(this);
    bodyBox->setFocus();
}

void MainWindow::finishStartUp() {
    if (startUpFinished_) return;
    startUpFinished_ = true;
    Q_EMIT addressBookNeeded();
    // Files that exist but could not be read are named once, and left alone at the close. The
    // boxes wait for the event loop, so that a quit signal meanwhile finds the program running.
    reportUnreadableFiles();
    // Copies for the editor that a crashed run left in the temporary folder.
    readablecopy::removeLeftovers();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    shutDown();
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (pressFocusedButton(*this, *event)) return;
    QMainWindow::keyPressEvent(event);
}

void MainWindow::shutDown() {
    if (shutDown_) return;
    shutDown_ = true;
    const AppState& s = appState();
    // A quit kept the boxes closed so far; from here on what the shut-down finds is shown.
    ui::releaseMessageBoxes();
    // Shut down before the first frame: unreadable files are still named, as when the start-up
    // had run (a book's read begun then is abandoned with its window).
    finishStartUp();
    // Text still being composed is part of what the user typed.
    inputguard::commitPendingPreedit();
    writeSettings();
    saveOrReport(s.bodyPath, bodyFileContent(bodyBox->text()));
    // Every other window still loaded goes too, in load order.
    Dialog::unloadAll();
    readablecopy::removeAll();
    hide();
    Q_EMIT closed();
}

void MainWindow::updateMinimumSize() {
    // The minimum is an outer size: wait until the window system has put its frame around us.
    const QSize extra = outerframe::extra(*this);
    if (extra.isNull()) return;
    setMinimumSize(minimumClientSize(extra));
}

QSize MainWindow::clientSizeWithin(const QSize& outerTwips, const QSize& frameExtra) {
    return QSize(qMax(0, twips::toPixels(outerTwips.width()) - frameExtra.width()),
                 qMax(0, twips::toPixels(outerTwips.height()) - frameExtra.height()));
}

QSize MainWindow::minimumClientSize(const QSize& frameExtra) {
    return QSize(qMax(0, twips::toPixelsAtLeast(minWidthTwips) - frameExtra.width()),
                 qMax(0, twips::toPixelsAtLeast(minHeightTwips) - frameExtra.height()));
}

bool MainWindow::event(QEvent* e) {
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
    const QEvent::Type type = e->type();
    const bool handled = QMainWindow::event(e);
    if (framing_.justFramed(*this, type)) onFramed();
    return handled;
}

void MainWindow::readSettings() {
    using settingsfile::WindowItems;
    const auto stored = settingsfile::read(appState().settingsPath);
    if (!stored) return;
    const auto storedTop = stored->value(&WindowItems::top);
    const auto storedLeft = stored->value(&WindowItems::left);
    const auto storedHeight = stored->value(&WindowItems::height);
    const auto storedWidth = stored->value(&WindowItems::width);
    const auto subject = stored->value(&WindowItems::subject);
    // A hand-edited size still gives a window that fits on the desktop and can be seen.
    const QSize available = QGuiApplication::primaryScreen()->availableVirtualSize();
    const int height =
        settingsfile::boundSize(storedHeight.value_or(outerframe::height(*this)), minHeightTwips,
                                twips::fromPixels(available.height()));
    const int width = settingsfile::boundSize(storedWidth.value_or(outerframe::width(*this)),
                                              minWidthTwips, twips::fromPixels(available.width()));
    // A monitor since unplugged, or a hand-edited position, must not hide the window.
    const settingsfile::Placement placed =
        settingsfile::placeOnScreens({storedTop.value_or(outerframe::top(*this)),
                                      storedLeft.value_or(outerframe::left(*this)), height, width},
                                     availableScreens());
    // Position and size first, so they become the normal placement; the state follows.
    if (storedTop || storedLeft || placed.top != outerframe::top(*this) ||
        placed.left != outerframe::left(*this))
        outerframe::move(*this, placed.left, placed.top);
    if (storedHeight || storedWidth || placed.height != height || placed.width != width) {
        outerframe::setHeight(*this, placed.height);
        outerframe::setWidth(*this, placed.width);
        outerSizeDue_ = QSize(placed.width, placed.height);
    }
    const int state = settingsfile::windowStateOf(stored->value(&WindowItems::windowState));
    if (state != 0) {
        unseenPlacement_ = placed;
        setWindowState(state == 1 ? Qt::WindowMinimized : Qt::WindowMaximized);
    }
    settingsfile::applyTo(appState(), *stored);
    settingsBytes_ = stored->keptBytes;
    // A stored subject comes back whole, however long.
    if (subject && subject->size() > subjectBox->maxLength())
        subjectBox->setMaxLength(int(subject->size()));
    if (subject) subjectBox->setText(*subject);
}

void MainWindow::writeSettings() {
    const AppState& s = appState();
    const Qt::WindowStates state = windowState();
    const std::int16_t stateValue = state & Qt::WindowMinimized ? 1 : state & notNormal ? 2 : 0;
    // The normal placement is known without restoring the window, which would only flicker
    // before it closes.
    const settingsfile::Placement placement = normalPlacement();
    const settingsfile::WindowItems window{stateValue,       placement.top,   placement.left,
                                           placement.height, placement.width, subjectBox->text()};
    saveOrReport(s.settingsPath, settingsfile::content(s, window, settingsBytes_));
}

settingsfile::Placement MainWindow::normalPlacement() const {
    if (!(windowState() & notNormal))
        return {outerframe::top(*this), outerframe::left(*this), outerframe::height(*this),
                outerframe::width(*this)};
    if (unseenPlacement_) return *unseenPlacement_;
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const QRect outer = normal.marginsAdded(normalMargins_);
    return {twips::fromPixels(outer.y()), twips::fromPixels(outer.x()),
            twips::fromPixels(outer.height()), twips::fromPixels(outer.width())};
}

void MainWindow::settleNormalFrame() {
    if (!isVisible() || (windowState() & notNormal)) return;
    const QSize extra = outerframe::extra(*this);
    if (extra.isNull()) return;
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    normalMargins_ = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                              frame.right() - inner.right(), frame.bottom() - inner.bottom());
    if (!outerSizeDue_) return;
    const QSize outer = *outerSizeDue_;
    outerSizeDue_.reset();
    resize(clientSizeWithin(outer, extra));
}

void MainWindow::onFramed() {
    updateMinimumSize();
    settleNormalFrame();
    fitToClientArea();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (started_) fitToClientArea();
}

void MainWindow::fitToFrameNamedAhead(const outerframe::FrameAhead& frameAhead) {
    if (isVisible()) return;
    const std::optional<QSize> extra = frameAhead.extra(*this);
    if (!extra) return;
    setMinimumSize(minimumClientSize(*extra));
    // The stored size stays due: the real frame, once there, may still differ.
    if (outerSizeDue_) resize(clientSizeWithin(*outerSizeDue_, *extra));
    // The client area takes its size now rather than when shown.
    layout()->activate();
    fitToClientArea(*extra);
}

void MainWindow::fitToClientArea() {
    const QSize extra = outerframe::extra(*this);
    if (extra.isNull()) return;
    fitToClientArea(extra);
}

void MainWindow::fitToClientArea(const QSize& extra) {
    if (isMinimized()) return;
    const QSize minimum = minimumClientSize(extra);
    if (width() < minimum.width() || height() < minimum.height())
        resize(size().expandedTo(minimum));
    // The body spans the client area's width and reaches its bottom edge.
    const int top = twips::toPixels(bodyTop);
    bodyBox->setGeometry(0, top, client->width(), qMax(0, client->height() - top));
    const int right = twips::fromPixels(width());
    for (EtchedLine* line :
         {topShadowLine, topHighlightLine, middleShadowLine, middleHighlightLine})
        line->setTwips(0, twips::fromPixels(line->y()), right);
}

void MainWindow::requestSend() {
    const AppState& s = appState();
    OutgoingMail mail;
    mail.server = s.smtpServer;
    mail.recipients = recipientBox->text();
    mail.subject = subjectBox->text();
    mail.body = bodyBox->text();
    mail.senderAddress = s.mailAddress;
    mail.senderName = s.senderName;
    Q_EMIT sendRequested(mail);
}

void MainWindow::setRecipient(const QString& address) {
    recipientBox->setText(address);
}

void MainWindow::showLogAvailable() {
    logAction->setEnabled(true);
}

void MainWindow::copyBody() {
    // Line breaks as this desktop's programs expect them on the clipboard: a line feed each.
    ui::setClipboardText(bodyBox->toPlainText());
    setTextColour(bodyBox, QColor(192, 192, 192));
}

void MainWindow::clearBody() {
    subjectBox->clear();
    recipientBox->clear();
    bodyBox->setText(QString());
    bodyBox->setFocus();
}

void MainWindow::exitProgram() {
    close();
}

void MainWindow::pickRecipient() {
    if (!recipientBox->text().isEmpty()) return;
    Q_EMIT addressBookRequested();
}

void MainWindow::updateByteCount() {
    byteCounter->setFigure(QString::number(bodyBox->measuredCount()));
    describeCount(bodyBox, appState());
}

void MainWindow::restoreBodyColour() {
    setTextColour(bodyBox, QColor(0, 0, 0));
}

void MainWindow::showLog() {
    // The log stays in code page 932; the desktop's editor reads UTF-8.
    if (const auto copy = readablecopy::make(appState().logPath)) ui::openInEditor(*copy);
}

void MainWindow::openFirstMenu() {
    menuBar()->setActiveAction(mainMenu->menuAction());
}
