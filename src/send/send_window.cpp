// The send window: placement, painting before the blocking call, the send, its outcome.
#include "send/send_window.h"

#include "app/app_state.h"
#include "app/mail_login.h"
#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/icon.h"
#include "platform/twips.h"
#include "send/mail_transport.h"
#include "send/send_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <memory>

QString sendHeaderBlock(const QString& name, const QString& address) {
    return QStringLiteral("X-Mailer: %1 ver%2.%3\r\nFrom: %4<%5>\r\nReply-To: %5")
        .arg(QString::fromLatin1(programTitle))
        .arg(versionMajor)
        .arg(versionMinor)
        .arg(name, address);
}

SendWindow::SendWindow(QWidget* placedOver)
    : Form(placedOver) {
    setObjectName(QStringLiteral("SendWindow"));
    // Fixed border, a caption and nothing else: no close box, no system menu.
    makeFixedDialog(QStringLiteral("Korinto - 送信"), 2925, 750, false);

    iconImage = new QLabel(this);
    iconImage->setObjectName(QStringLiteral("iconImage"));
    iconImage->setGeometry(twips::rect(120, 120, 480, 480));
    iconImage->setPixmap(appicon::pixmap(iconImage->width(), iconImage->devicePixelRatioF()));

    statusLabel = new QLabel(QStringLiteral("送信中・・・"), this);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setGeometry(twips::rect(840, 240, 810, 180));
    statusLabel->setAttribute(Qt::WA_TranslucentBackground);
    statusLabel->adjustSize();

    reasonLabel = new QLabel(this);
    reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    reasonLabel->setGeometry(twips::rect(840, 480, 810, 180));
    reasonLabel->setAttribute(Qt::WA_TranslucentBackground);
    reasonLabel->hide();

    closeTimer = new QTimer(this);
    closeTimer->setInterval(1000);
    connect(closeTimer, &QTimer::timeout, this, &SendWindow::closeOnTick);
}

void SendWindow::showAndPaint() {
    const QWidget* main = placedOver();
    if (main) centreOver(*main, true);
    show();
    // The send blocks the event loop, so the window must be on the screen and painted first.
    // Only the window system's own events run here; keys and clicks wait.
    const auto flags = QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers;
    QElapsedTimer waited;
    waited.start();
    while (windowHandle() && !windowHandle()->isExposed() && waited.elapsed() < 500)
        QCoreApplication::processEvents(flags, 20);
    // Only now is the frame known, and with it the outer size the placement is made from.
    if (main) centreOver(*main, true);
    repaint();
    QCoreApplication::processEvents(flags);
}

void SendWindow::onLoad() {
    AppState& s = appState();
    showAndPaint();

    // Blanks around the own address are dropped, as around the server text.
    const QString ownAddress = s.mailAddress.trimmed();
    s.header = sendHeaderBlock(s.senderName, ownAddress);
    QDir::setCurrent(appdir::path());
    const QByteArray server = cp932::encode(s.smtpServer);
    const QByteArray to = cp932::encode(s.sendTo);
    const QByteArray from = cp932::encode(ownAddress);
    const QByteArray subject = cp932::encode(s.subject);
    const QByteArray body = cp932::encode(s.message);
    const QByteArray header = cp932::encode(s.header);
    const mailtransport::SendInProgress inProgress;
    // The password lives in this call only.
    mailtransport::Login login;
    mailtransport::SendOptions options;
    if (const auto found = findLogin(s.smtpServer, ownAddress)) {
        login.user = found->user.toUtf8();
        login.password = found->password.toUtf8();
        options.login = &login;
    }
    // The transfer runs on a thread of its own; meanwhile the windows repaint and the quit
    // signals are heard, but keys and clicks wait.
    options.whileWaiting = [] {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const std::int32_t result = mailtransport::send(
        server.constData(), to.constData(), nullptr, nullptr, from.constData(), subject.constData(),
        body.constData(), header.constData(), nullptr, 1, options);
    login.password.fill('\0');
    if (std::int16_t(result) < 0) showFailure(mailtransport::lastSend().reason);
    if (s.logOutput && appendSendLog(s)) Q_EMIT logWritten();
    closeTimer->start();
}

std::optional<maillogin::Login> SendWindow::findLogin(const QString& server,
                                                      const QString& address) {
    // The store may wait for its unlock dialog; a quit signal meanwhile ends the wait.
    auto found = std::make_shared<std::optional<maillogin::Found>>();
    QEventLoop loop;
    // The answer may come after an abandoned wait, when the loop is gone.
    maillogin::findLater(server, address, this,
                         [found, waiting = QPointer<QEventLoop>(&loop)](const maillogin::Found& f) {
                             *found = f;
                             if (waiting) waiting->quit();
                         });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&loop] {
        if (mailtransport::sendAbandoned()) loop.quit();
    });
    poll.start(50);
    if (!*found) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!*found) return std::nullopt;
    return (*found)->login;
}

void SendWindow::showFailure(const QString& reason) {
    statusLabel->setText(QStringLiteral("送信できませんでした。"));
    statusLabel->adjustSize();
    if (reason.isEmpty()) return;
    reasonLabel->setText(reason);
    reasonLabel->adjustSize();
    reasonLabel->show();
    // A long reason widens the window rather than being cut.
    const int right = reasonLabel->geometry().right() + twips::toPixels(120);
    if (right > width()) setFixedWidth(right);
}

void SendWindow::closeOnTick() {
    closeTimer->stop();
    unload();
}
