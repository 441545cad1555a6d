// The send window: placement, the send as a job beside the event loop, its outcome.
#include "send/send_window.h"

#include "app/app_state.h"
#include "app/mail_login.h"
#include "platform/icon.h"
#include "platform/twips.h"
#include "send/send_log.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QThread>
#include <QTimer>

namespace {

// One transport call on a thread of its own, its outcome told by a signal queued to the window's
// thread. The thread deletes itself when done, so a window that went meanwhile leaves it be.
class SendJob : public QThread {
    Q_OBJECT
public:
    explicit SendJob(OutgoingMail mail)
        : mail_(std::move(mail)) {
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    }

Q_SIGNALS:
    void outcomeReady(mailtransport::SendOutcome outcome);

protected:
    void run() override {
        const mailtransport::SendOutcome outcome = mailtransport::send(mail_);
        if (mail_.login) mail_.login->password.fill(u'\0');
        Q_EMIT outcomeReady(outcome);
    }

private:
    OutgoingMail mail_;
};

} // namespace

// While the mail is on its way the program takes no keys and no clicks, in any of its windows:
// the send window is the one thing to look at, and nothing typed meanwhile should act later.
class SendWindow::InputBlock : public QObject {
public:
    InputBlock() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
        }
    }
};

SendWindow::SendWindow(OutgoingMail mail, QWidget* placedOver)
    : Dialog(placedOver)
    , mail_(std::move(mail)) {
    setObjectName(QStringLiteral("SendWindow"));
    // Fixed border, a caption and nothing else: no close box, no system menu.
    makeFixedDialog(QStringLiteral("Korinto - 送信"), 2925, 750, false);

    iconImage_ = new QLabel(this);
    iconImage_->setObjectName(QStringLiteral("iconImage"));
    iconImage_->setGeometry(twips::rect(120, 120, 480, 480));
    iconImage_->setPixmap(appicon::pixmap(iconImage_->width(), iconImage_->devicePixelRatioF()));

    statusLabel_ = new QLabel(QStringLiteral("送信中・・・"), this);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setGeometry(twips::rect(840, 240, 810, 180));
    statusLabel_->setAttribute(Qt::WA_TranslucentBackground);
    statusLabel_->adjustSize();

    reasonLabel_ = new QLabel(this);
    reasonLabel_->setObjectName(QStringLiteral("reasonLabel"));
    reasonLabel_->setGeometry(twips::rect(840, 480, 810, 180));
    reasonLabel_->setAttribute(Qt::WA_TranslucentBackground);
    reasonLabel_->setTextFormat(Qt::PlainText); // the server's words are never markup
    reasonLabel_->hide();

    closeTimer_ = new QTimer(this);
    closeTimer_->setObjectName(QStringLiteral("closeTimer"));
    closeTimer_->setInterval(1000);
    connect(closeTimer_, &QTimer::timeout, this, &SendWindow::closeOnTick);

    // A window the window system never shows or paints does not hold the send back for long.
    paintWait_ = new QTimer(this);
    paintWait_->setSingleShot(true);
    paintWait_->setInterval(500);
    connect(paintWait_, &QTimer::timeout, this, &SendWindow::lookUpLogin);
}

SendWindow::~SendWindow() = default;

bool SendWindow::isSending() const {
    return isLoaded() && stage_ != Stage::Done;
}

void SendWindow::centreOverPlacedOver() {
    if (placedOver()) centreOver(*placedOver(), true);
}

void SendWindow::onLoad() {
    inProgress_.emplace();
    inputBlock_ = std::make_unique<InputBlock>();
    centreOverPlacedOver();
    show();
    paintWait_->start();
}

void SendWindow::paintEvent(QPaintEvent* event) {
    Dialog::paintEvent(event);
    // The send starts once this frame is on the screen, so that "送信中・・・" shows from the
    // first moment.
    if (stage_ == Stage::Painting) QTimer::singleShot(0, this, &SendWindow::lookUpLogin);
}

void SendWindow::lookUpLogin() {
    if (stage_ != Stage::Painting) return;
    stage_ = Stage::LookingUpLogin;
    paintWait_->stop();
    // Only now is the frame known, and with it the outer size the placement is made from.
    centreOverPlacedOver();
    // The store may wait for its unlock dialog, within its limit; abandon() ends that wait.
    maillogin::findLater(mail_.server, mail_.senderAddress.trimmed(), this,
                         [this](const maillogin::Found& found) {
                             if (stage_ != Stage::LookingUpLogin) return;
                             // Sent without the login that was kept, it would only be refused.
                             if (found.storeFailed) {
                                 mailtransport::SendOutcome outcome;
                                 outcome.unsendable = mailtransport::Unsendable::Login;
                                 finishSend(outcome);
                             } else
                                 startSend(found.login);
                         });
}

void SendWindow::startSend(std::optional<maillogin::Login> login) {
    stage_ = Stage::Sending;
    OutgoingMail mail = mail_;
    // Moved, not copied: the password lives in the job only.
    mail.login = std::move(login);
    auto* job = new SendJob(std::move(mail));
    connect(job, &SendJob::outcomeReady, this, &SendWindow::finishSend);
    job->start();
}

void SendWindow::abandon() {
    mailtransport::abandonSend();
    // Not sent yet: the send starts abandoned and fails at once.
    if (isLoaded() && (stage_ == Stage::Painting || stage_ == Stage::LookingUpLogin))
        startSend(std::nullopt);
}

void SendWindow::finishSend(const mailtransport::SendOutcome& outcome) {
    if (stage_ == Stage::Done) return;
    stage_ = Stage::Done;
    inputBlock_.reset();
    if (outcome.accepted) {
        statusLabel_->setText(QStringLiteral("送信しました。"));
        statusLabel_->adjustSize();
    } else {
        showFailure(mailtransport::reasonLines(outcome));
    }
    const AppState& s = appState();
    if (s.logOutput && appendSendLog(mail_, s)) Q_EMIT logWritten();
    closeTimer_->start();
    inProgress_.reset();
    Q_EMIT sendFinished(outcome);
}

void SendWindow::onUnload() {
    // Closed with the program while the mail is on its way: the job ends as soon as it can.
    if (stage_ != Stage::Done) mailtransport::abandonSend();
}

void SendWindow::showFailure(const QStringList& reasonLines) {
    statusLabel_->setText(QStringLiteral("送信できませんでした。"));
    statusLabel_->adjustSize();
    if (reasonLines.isEmpty()) return;
    // The window is laid out for one line of reason; each further line makes it taller by as
    // much, and a long line wider, rather than being cut. It stays over the one it was placed
    // over.
    reasonLabel_->setText(reasonLines.first());
    reasonLabel_->adjustSize();
    const int oneLine = reasonLabel_->height();
    reasonLabel_->setText(reasonLines.join(u'\n'));
    reasonLabel_->adjustSize();
    reasonLabel_->show();
    const QSize needed(qMax(width(), reasonLabel_->geometry().right() + twips::toPixels(120)),
                       height() + reasonLabel_->height() - oneLine);
    if (needed != size()) {
        setFixedSize(needed);
        centreOverPlacedOver();
    }
}

void SendWindow::closeOnTick() {
    closeTimer_->stop();
    unload();
}

#include "send_window.moc"
