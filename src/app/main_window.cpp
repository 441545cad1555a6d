// The main window's layout, start-up, shut-down and commands.
#include "app/main_window.h"

#include "app/app_state.h"
#include "app/body_file.h"
#include "app/caption.h"
#include "app/main_window_links.h"
#include "app/saving.h"
#include "app/send_request.h"
#include "counter/body_edit.h"
#include "platform/app_dir.h"
#include "platform/buttons.h"
#include "platform/design_colours.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/figure_box.h"
#include "platform/first_paint.h"
#include "platform/fonts.h"
#include "platform/input_guard.h"
#include "platform/labels.h"
#include "platform/readable_copy.h"
#include "platform/text_file.h"
#include "platform/twips.h"
#include "platform/ui_services.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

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

// The main window is the program's window, not a dialog, to screen readers too.
QAccessibleInterface* accessibleMainWindow(const QString& key, QObject* object) {
    if (key == QLatin1String("MainWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

Form* openLink(const std::function<Form*()>& link) {
    return link ? link() : nullptr;
}

void showLinkedModal(const std::function<Form*()>& link) {
    if (Form* form = openLink(link)) form->showModal();
}

} // namespace

MainWindowLinks& mainWindowLinks() {
    static MainWindowLinks links;
    return links;
}

MainWindow::MainWindow() {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleMainWindow);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromLatin1(programTitle));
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
}

void MainWindow::buildMenu() {
    mainMenu = menuBar->addMenu(QStringLiteral("メニュー"));
    environmentAction = mainMenu->addAction(QStringLiteral("環境設定"));
    mailSettingsAction = mainMenu->addAction(QStringLiteral("メールの設定"));
    addressBookAction = mainMenu->addAction(QStringLiteral("アドレス帳を開く"));
    logAction = mainMenu->addAction(QStringLiteral("ログの表示"));
    logAction->setEnabled(false);
    mainMenu->addSeparator();
    exitAction = mainMenu->addAction(QStringLiteral("終了"));
    helpMenu = menuBar->addMenu(QStringLiteral("ヘルプ"));
    helpAction = helpMenu->addAction(QStringLiteral("ヘルプ"));
    helpMenu->addSeparator();
    aboutAction = helpMenu->addAction(QStringLiteral("バージョン情報"));

    connect(environmentAction, &QAction::triggered, this, &MainWindow::openEnvironmentSettings);
    connect(mailSettingsAction, &QAction::triggered, this, &MainWindow::openMailSettings);
    connect(addressBookAction, &QAction::triggered, this, &MainWindow::openAddressBook);
    connect(logAction, &QAction::triggered, this, &MainWindow::showLog);
    connect(exitAction, &QAction::triggered, this, &MainWindow::exitProgram);
    connect(helpAction, &QAction::triggered, this, &MainWindow::showHelp);
    connect(aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this,
            &MainWindow::openFirstMenu);
}

void MainWindow::applyCaption() {
    const AppState& s = appState();
    setWindowTitle(mainWindowCaption(s.carrier, s.maxCharacters));
    bodyBox->setRules(bodyRules(s));
}

void MainWindow::onLoad() {
    AppState& s = appState();
    setWindowTitle(QString::fromLatin1(programTitle));
    s.maxCharacters = 250;
    s.carrier = QStringLiteral("NoLimit");
    s.countLineBreaks = false;
    s.settingsPath = appFilePath(QStringLiteral("korinto.ini"));
    s.logPath = appFilePath(QStringLiteral("mail.log"));
    clearUnreadableFiles();
    readSettings();
    // Before the body comes back, so that its count is taken by the settings just read.
    bodyBox->setRules(bodyRules(s));

    s.bodyPath = appFilePath(QStringLiteral("korinto.dat"));
    if (const auto bytes = readKeptFile(s.bodyPath))
        bodyBox->setText(restoreBody(textfile::splitLines(decodeBody(*bytes))));

    s.addressBookPath = appFilePath(QStringLiteral("address1.dat"));
    // The address book waits until the first frame is on the screen: the frame does not show it,
    // and its window costs more to build than the rest of the frame. Whatever asks for the book
    // sooner loads it then.
    firstpaint::afterFirstPaint(this, this, [this] { finishStartUp(); });

    if (QFileInfo::exists(s.logPath)) logAction->setEnabled(true);
    QDir::setCurrent(appdir::path());
    if (const auto& initialize = mainWindowLinks().initializeMailTransport) initialize();
    if (const auto& setParameter = mainWindowLinks().setMailTransportParameter)
        setParameter(0, 8192, 32796);
    applyCaption();
    bodyBox->setFocus();
}

void MainWindow::finishStartUp() {
    if (!Form::loadedForms().contains(this)) return; // unloaded already
    if (Form* book = openLink(mainWindowLinks().addressBookWindow)) book->load();
    startUpFinished_ = true;
    // Files that exist but could not be read are named once, and left alone at the close. The
    // boxes wait for the event loop, so that a quit signal meanwhile finds the program running.
    reportUnreadableFiles();
}

void MainWindow::onUnload() {
    const AppState& s = appState();
    // Shut down before the first frame: the book is still read and saved, and unreadable files
    // named, as when the start-up had run.
    if (!startUpFinished_) finishStartUp();
    // Text still being composed is part of what the user typed.
    inputguard::commitPendingPreedit();
    writeSettings();
    saveOrReport(s.bodyPath, bodyFileContent(bodyBox->text()));
    // Every other window still loaded goes too, in load order.
    for (Form* form : Form::loadedForms())
        if (form != this) form->unload();
    readablecopy::removeAll();
}

void MainWindow::updateMinimumSize() {
    // The minimum is an outer size: wait until the window system has put its frame around us.
    const QSize extra = frameExtra();
    if (extra.isNull()) return;
    setMinimumSize(minimumClientSize(extra));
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
    return Form::event(e);
}

void MainWindow::readSettings() {
    const auto stored = settingsfile::read(appState().settingsPath);
    if (!stored) return;
    // Position and size first, so they become the normal placement; the state follows.
    const int top =
        settingsfile::clampEdge(stored->top.value_or(twipsTop()), twips::screenHeight());
    const int left =
        settingsfile::clampEdge(stored->left.value_or(twipsLeft()), twips::screenWidth());
    if (stored->top || stored->left || top != twipsTop() || left != twipsLeft())
        moveTwips(left, top);
    // A hand-edited size still gives a window that fits on the desktop and can be seen.
    const QSize available = QGuiApplication::primaryScreen()->availableVirtualSize();
    const int height =
        settingsfile::boundSize(stored->height.value_or(twipsHeight()), minHeightTwips,
                                twips::fromPixels(available.height()));
    const int width = settingsfile::boundSize(stored->width.value_or(twipsWidth()), minWidthTwips,
                                              twips::fromPixels(available.width()));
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
    settingsfile::applyTo(appState(), *stored);
    settingsBytes_ = stored->keptBytes;
    // A stored subject comes back whole, however long.
    if (stored->subject && stored->subject->size() > subjectBox->maxLength())
        subjectBox->setMaxLength(int(stored->subject->size()));
    if (stored->subject) subjectBox->setText(*stored->subject);
}

void MainWindow::writeSettings() {
    const AppState& s = appState();
    const Qt::WindowStates state = windowState();
    const std::int16_t stateValue = state & Qt::WindowMinimized ? 1 : state & notNormal ? 2 : 0;
    // The normal placement is known without restoring the window, which would only flicker
    // before it closes.
    const auto record =
        settingsfile::recordFrom(s, subjectBox->text(), stateValue, normalPlacement());
    saveOrReport(s.settingsPath, settingsfile::content(record, settingsBytes_));
}

settingsfile::Placement MainWindow::normalPlacement() const {
    if (!(windowState() & notNormal)) return {twipsTop(), twipsLeft(), twipsHeight(), twipsWidth()};
    if (unseenPlacement_) return *unseenPlacement_;
    QRect normal = normalGeometry();
    if (!normal.isValid()) normal = geometry();
    const QRect outer = normal.marginsAdded(normalMargins_);
    return {twips::fromPixels(outer.y()), twips::fromPixels(outer.x()),
            twips::fromPixels(outer.height()), twips::fromPixels(outer.width())};
}

void MainWindow::settleNormalFrame() {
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

void MainWindow::onFramed() {
    updateMinimumSize();
    settleNormalFrame();
    onResize();
}

void MainWindow::onResize() {
    if (isMinimized()) return;
    const QSize extra = frameExtra();
    if (extra.isNull()) return;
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
    AppState& s = appState();
    if (const auto refusal =
            sendRequestRefusal(recipientBox->text(), s, subjectBox->text(), bodyBox->text())) {
        ui::messageBox(*refusal);
        return;
    }
    s.sendTo = recipientBox->text();
    s.subject = subjectBox->text();
    s.message = bodyBox->text();
    if (Form* sendWindow = openLink(mainWindowLinks().sendWindow)) sendWindow->showModeless();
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
    unload();
}

void MainWindow::pickRecipient() {
    if (!recipientBox->text().isEmpty()) return;
    showLinkedModal(mainWindowLinks().addressBookWindow);
}

void MainWindow::updateByteCount() {
    byteCounter->setFigure(QString::number(bodyBox->measuredCount()));
}

void MainWindow::restoreBodyColour() {
    setTextColour(bodyBox, QColor(0, 0, 0));
}

void MainWindow::openEnvironmentSettings() {
    showLinkedModal(mainWindowLinks().environmentDialog);
}
void MainWindow::openMailSettings() {
    showLinkedModal(mainWindowLinks().mailSettingsDialog);
}
void MainWindow::openAddressBook() {
    showLinkedModal(mainWindowLinks().addressBookWindow);
}
void MainWindow::showLog() {
    // The log stays in code page 932; the desktop's editor reads UTF-8.
    if (const auto copy = readablecopy::make(appState().logPath)) ui::openInEditor(*copy);
}

void MainWindow::showHelp() {
    if (const auto& openHelp = mainWindowLinks().openHelp) openHelp();
}

void MainWindow::showAbout() {
    showLinkedModal(mainWindowLinks().aboutBox);
}

void MainWindow::openFirstMenu() {
    menuBar->setActiveAction(mainMenu->menuAction());
}
