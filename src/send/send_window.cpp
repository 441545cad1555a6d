// The send window: placement, painting before the blocking call, the send, its outcome.
#include "send/send_window.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/icon.h"
#include "platform/twips.h"
#include "send/nmail.h"
#include "send/send_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QWindow>

QString sendHeaderBlock(const QString& name, const QString& address) {
    return QStringLiteral("X-Mailer: %1 ver%2.%3\r\nFrom: %4<%5>\r\nReply-To: %5")
        .arg(QString::fromLatin1(Module1::programTitle))
        .arg(Module1::versionMajor)
        .arg(Module1::versionMinor)
        .arg(name, address);
}

Form4::Form4() {
    setObjectName(QStringLiteral("Form4"));
    // Fixed border, a caption and nothing else: no close box, no system menu.
    makeFixedDialog(QStringLiteral("Korinto - 送信"), 2925, 750, false);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips::rect(120, 120, 480, 480));
    Image1->setPixmap(appicon::pixmap(Image1->width()));

    Label1 = new QLabel(QStringLiteral("送信中・・・"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::rect(840, 240, 810, 180));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->adjustSize();

    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Form4::Timer1_Timer);
}

void Form4::showAndPaint() {
    Form1* main = Form::loaded<Form1>();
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

void Form4::Form_Load() {
    AppState& s = Module1::state();
    showAndPaint();

    s.strHeader = sendHeaderBlock(s.strName, s.strMailAddress);
    QDir::setCurrent(appdir::path());
    const QByteArray server = cp932::encode(s.strSmtpServer);
    const QByteArray to = cp932::encode(s.strSendTo);
    const QByteArray from = cp932::encode(s.strMailAddress);
    const QByteArray subject = cp932::encode(s.strSubject);
    const QByteArray body = cp932::encode(s.strMessage);
    const QByteArray header = cp932::encode(s.strHeader);
    const std::int32_t result =
        NMailSmtpSendMail(server.constData(), to.constData(), nullptr, nullptr, from.constData(),
                          subject.constData(), body.constData(), header.constData(), nullptr, 1);
    if (std::int16_t(result) < 0) {
        Label1->setText(QStringLiteral("送信できませんでした。"));
        Label1->adjustSize();
    }
    if (s.blnLogOutput) appendSendLog(s);
    Timer1->start();
}

void Form4::Timer1_Timer() {
    Timer1->stop();
    unload();
}
