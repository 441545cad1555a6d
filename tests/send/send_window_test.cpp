// The send window in Qt Test: painted before the send, the mail it sends, the outcome, the
// one-second unload, a second request while open, no input meanwhile, the log.
#include "send/send_window.h"

#include "app/mail_login.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/codepage.h"
#include "platform/direct_input_line_edit.h"
#include "platform/outer_frame.h"
#include "platform/twips.h"
#include "program.h"
#include "send/mail_transport.h"
#include "send/send_log.h"
#include "settings/test_keyring.h"
#include "smtp_peer.h"
#include "support/test_support.h"

#include "qt_printing.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Notes how many sends had started when the send window's label was first painted.
class PaintWatch : public QObject {
public:
    // -1 stands for not painted yet. Afterwards it holds the transport's call count at that
    // moment, which equals the count before the click if painting came first.
    int sendsAtFirstPaint = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The filter sits on the application and sees the events of all its objects, so the label
        // is picked out by its name and by a SendWindow as its parent. The test for a negative
        // value keeps later repaints from overwriting the first count.
        if (event->type() == QEvent::Paint && sendsAtFirstPaint < 0 &&
            watched->objectName() == u"statusLabel" && qobject_cast<SendWindow*>(watched->parent()))
            sendsAtFirstPaint = mailtransport::lastSend().calls;
        // False lets the event go on to its receiver; the watch must not stop the painting it
        // observes.
        return false;
    }
};

class SendWindowTest : public ::testing::Test {
protected:
    TempAppDir dir;
    MainWindow* main = nullptr;

    // Shows the window, because the tests compare positions with it and send it keys and clicks.
    // The server is left out here: a test sets it once its peer has started and its address is
    // known.
    void SetUp() override {
        main = showMainWindow();
        AppState& s = appState();
        s.mailAddress = QStringLiteral("me@example.jp");
        s.senderName = QStringLiteral("山田");
    }

    void fill(const QString& to, const QString& subject, const QString& body) {
        control<DirectInputLineEdit>(main, "recipientBox")->setText(to);
        control<QLineEdit>(main, "subjectBox")->setText(subject);
        control<BodyEdit>(main, "bodyBox")->setText(body);
    }

    // Waits until the window's send is over; false when it never is.
    static bool waitForSend(SendWindow* w, int timeoutMs = 10000) {
        QSignalSpy finished(w, &SendWindow::sendFinished);
        // A send that has already ended won't emit its signal again, so isSending() is asked first
        // and the wait is for a running send only.
        return w && (!w->isSending() || finished.wait(timeoutMs));
    }

    static QList<SendWindow*> sendWindows() { return loadedWindows<SendWindow>(); }
};

TEST_F(SendWindowTest, SendsOncePaintedFirstAndUnloadsAfterASecond) {
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    appState().smtpServer = peer->server();
    // The empty subject and the blank line inside the body must both reach the mail unchanged;
    // they are compared with the send record below.
    fill("you@example.net", QString(), QStringLiteral("一行目\r\n\r\n三行目"));
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    // The count runs on across sends in the same process, so the test compares differences and not
    // absolute numbers.
    const int sendsBefore = mailtransport::lastSend().calls;

    control<QPushButton>(main, "sendButton")->click();
    // Started once click() has returned, so the time measured at the end covers the send and the
    // closing second together.
    QElapsedTimer sinceSend;
    sinceSend.start();

    ASSERT_EQ(sendWindows().size(), 1);
    SendWindow* w = sendWindows()[0];
    ASSERT_TRUE(waitForSend(w));
    qApp->removeEventFilter(&watch);
    // An equal count means that the label was painted before the transport was called. The
    // starting value -1 would fail here too, so a label that was never painted is also caught.
    EXPECT_EQ(watch.sendsAtFirstPaint, sendsBefore) << "the label was not painted before the send";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korinto - 送信"));
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(w->size(), QSize(twips::toPixels(2925), twips::toPixels(750)));
    EXPECT_EQ(control<QLabel>(w, "iconImage")->geometry(), twips::rect(120, 120, 480, 480));
    EXPECT_EQ(control<QLabel>(w, "statusLabel")->pos(),
              QPoint(twips::toPixels(840), twips::toPixels(240)));
    EXPECT_EQ(control<QLabel>(w, "statusLabel")->text(), QStringLiteral("送信しました。"));
    EXPECT_TRUE(w->rect().contains(control<QLabel>(w, "statusLabel")->geometry()));
    EXPECT_FALSE(control<QLabel>(w, "reasonLabel")->isVisibleTo(w));
    // The send window is centred on the main window: the main window's top plus half its height,
    // minus half the send window's own. The tolerance of 15 twips is one pixel at 96 dpi.
    EXPECT_NEAR(w->twipsTop(),
                outerframe::top(*main) + outerframe::height(*main) / 2 - w->twipsHeight() / 2, 15);
    EXPECT_NEAR(w->twipsLeft(),
                outerframe::left(*main) + outerframe::width(*main) / 2 - w->twipsWidth() / 2, 15);
    // The outcome is on show and the timer is already running: the window closes itself one second
    // after the send, with no help from the user.
    EXPECT_TRUE(control<QTimer>(w, "closeTimer")->isActive());
    EXPECT_EQ(control<QTimer>(w, "closeTimer")->interval(), 1000);

    // The mail as the boxes and the settings gave it, and its sender's fields on the wire.
    const mailtransport::SendRecord r = mailtransport::lastSend();
    EXPECT_EQ(r.calls, sendsBefore + 1);
    EXPECT_EQ(r.mail.server, peer->server());
    EXPECT_EQ(r.mail.recipients, "you@example.net");
    EXPECT_EQ(r.mail.senderAddress, "me@example.jp");
    EXPECT_EQ(r.mail.senderName, QStringLiteral("山田"));
    EXPECT_EQ(r.mail.subject, QString());
    EXPECT_EQ(r.mail.body, QStringLiteral("一行目\r\n\r\n三行目"));
    EXPECT_FALSE(r.mail.login);
    EXPECT_TRUE(r.outcome.accepted) << r.error;
    ASSERT_EQ(peer->messages().size(), 1);
    EXPECT_EQ(peer->messages()[0]["from_name"].toString(), QStringLiteral("山田"));
    EXPECT_EQ(peer->messages()[0]["from_address"].toString(), "me@example.jp");
    const QByteArray raw = peer->raw(1);
    // The line breaks on both sides pin a whole header line, so the text can't match in the middle
    // of another one.
    EXPECT_TRUE(raw.contains("\r\nX-Mailer: Korinto ver3.1\r\n")) << raw.toStdString();
    EXPECT_TRUE(raw.contains("\r\nReply-To: me@example.jp\r\n")) << raw.toStdString();
    // Only the address end of the line is matched, which leaves open how the non-ASCII name in
    // front of it is encoded.
    EXPECT_TRUE(raw.contains(" <me@example.jp>\r\n")) << raw.toStdString();

    // A second request while the window is open sends nothing more.
    fill("other@example.net", QStringLiteral("二通目"), QStringLiteral("別の本文"));
    // The boxes now hold a different mail. Neither the call count nor the list of windows may
    // change, so the click has to leave the open window alone.
    control<QPushButton>(main, "sendButton")->click();
    EXPECT_EQ(mailtransport::lastSend().calls, sendsBefore + 1);
    EXPECT_EQ(sendWindows(), QList<SendWindow*>{w});

    // Becomes null when the window is deleted. The plain pointer w must not be used after that.
    QPointer<SendWindow> watched(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 3000));
    // The closing second alone accounts for 1000 ms; the bound is 900 to leave room for timer
    // tolerance.
    EXPECT_GE(sinceSend.elapsed(), 900);
    EXPECT_EQ(peer->messages().size(), 1);
    EXPECT_FALSE(dir.exists("mail.log")) << "logging is off";
    EXPECT_FALSE(control<QAction>(main, "logAction")->isEnabled());
}

TEST_F(SendWindowTest, FailureShowsInTheLabelIsLoggedAndTheNextSendStartsAfresh) {
    const auto refusing = SmtpPeer::fault(QStringLiteral("refuse"));
    ASSERT_TRUE(refusing->started());
    AppState& s = appState();
    s.smtpServer = refusing->server();
    s.logOutput = true;
    s.logAddress = 1;
    s.logMessage = 1;
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));

    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    QPointer<SendWindow> first(sendWindows()[0]);
    ASSERT_TRUE(waitForSend(first));
    EXPECT_EQ(control<QLabel>(first, "statusLabel")->text(),
              QStringLiteral("送信できませんでした。"));
    EXPECT_FALSE(mailtransport::lastSend().outcome.accepted);
    // Copied now, because the second send replaces the transport's record and the expected log
    // text is still needed.
    const OutgoingMail sent = mailtransport::lastSend().mail;
    // The date switch is not turned on here, so the record has no date line and an empty date text
    // will do.
    const QByteArray record = sjis(sendLogRecord(sent, s, QString()));
    EXPECT_EQ(dir.read("mail.log"), record);
    EXPECT_TRUE(control<QAction>(main, "logAction")->isEnabled());
    {
        // Lives in its own block, so the spy is gone again before the second send.
        EditorSpy editor;
        control<QAction>(main, "logAction")->trigger();
        // The editor is given a UTF-8 copy of the log, with the desktop's line feeds.
        ASSERT_EQ(editor.paths.size(), 1);
        QFile copy(editor.paths[0]);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), sendLogRecord(sent, s, QString()).replace("\r\n", "\n").toUtf8());
    }
    // The first window must be gone before the next click, since a click while one is open starts
    // no send.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 3000));

    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    s.smtpServer = peer->server();
    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    ASSERT_TRUE(waitForSend(sendWindows()[0]));
    EXPECT_EQ(control<QLabel>(sendWindows()[0], "statusLabel")->text(),
              QStringLiteral("送信しました。"));
    EXPECT_EQ(peer->messages().size(), 1);
    // Both records are the same bytes although the first send failed and the second succeeded: the
    // log holds the mail and not its outcome. The boxes were not refilled, so the second send
    // carries the same mail.
    EXPECT_EQ(dir.read("mail.log"), record + record);
}

// Standard error, caught in a file for the length of a test.
class StderrCapture {
public:
    StderrCapture() {
        // Opening creates the temporary file; it has no handle to redirect to before that.
        file_.open();
        // Text still buffered from earlier belongs to the real standard error, so it is flushed
        // before descriptor 2 is turned to the file.
        std::fflush(stderr);
        // Keeps a second descriptor for the real standard error, through which restore() finds the
        // way back.
        saved_ = ::dup(2);
        ::dup2(file_.handle(), 2);
    }
    ~StderrCapture() { restore(); }
    QByteArray text() {
        // Reading ends the capture: whatever is written to standard error after the first call is
        // no longer caught.
        restore();
        // The redirected descriptor shares its offset with the file's handle, so after the writes
        // the position is at the end and must go back to the start.
        file_.seek(0);
        return file_.readAll();
    }

private:
    void restore() {
        // text() and the destructor both come here. The saved descriptor is reset to -1 below, so
        // the second call does nothing.
        if (saved_ < 0) return;
        // Flushed while descriptor 2 still points to the file; otherwise the last buffered text
        // would go to the real standard error and be missing from the capture.
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

// The send takes the login kept for its server and address, from the secret store when one
// answers (run under with_secret_store.sh) or from this run's copy; the password shows nowhere.
TEST_F(SendWindowTest, SendsWithTheKeptLoginAndThePasswordShowsNowhere) {
    // The peer shows a certificate of the tests' own, so its authority is named for the length of
    // this test and reset after the loop.
    mailtransport::setCertificateAuthorities(KORINTO_SOURCE_DIR "/tests/send/test_ca.pem");
    const auto peer = SmtpPeer::sink(
        QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/trusted_localhost.pem"), "login");
    ASSERT_TRUE(peer->started());
    AppState& s = appState();
    s.smtpServer = peer->server();
    s.logOutput = true;
    // With all four fields on, the log records as much as it can, which makes the search for the
    // passwords below as strict as possible.
    s.logAddress = s.logSubject = s.logMessage = s.logDate = 1;
    s.mailAddress = QStringLiteral(" me@example.jp "); // blanks around it are dropped
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));
    StderrCapture err;
    // The wrong password goes first. The right one is then kept for the same server and address
    // and has to replace it, or the second send would fail as well.
    for (const char* password : {"wrong-pass-1", "secret"}) {
        SCOPED_TRACE(password);
        // Kept under the address without blanks while the setting has them around it, so the login
        // is found only if the send trims the address first.
        maillogin::keep(s.smtpServer, "me@example.jp", {"user", password});
        QTest::qWait(300); // the store takes it
        control<QPushButton>(main, "sendButton")->click();
        ASSERT_EQ(sendWindows().size(), 1);
        QPointer<SendWindow> w(sendWindows()[0]);
        ASSERT_TRUE(waitForSend(w));
        const bool right = QByteArray(password) == "secret";
        EXPECT_EQ(control<QLabel>(w, "statusLabel")->text(),
                  right ? QStringLiteral("送信しました。")
                        : QStringLiteral("送信できませんでした。"));
        if (!right) {
            // The reason gives the server's code 535 and then its own words, which must not
            // include what was sent to it.
            EXPECT_EQ(control<QLabel>(w, "reasonLabel")->text(),
                      QStringLiteral("認証に失敗しました (535)\n"
                                     "サーバーの応答: 5.7.8 Authentication credentials invalid"));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 3000));
    }
    maillogin::forget(s.smtpServer, "me@example.jp");
    mailtransport::setCertificateAuthorities({});
    // Two sends were tried, and only the one with the right password delivered a mail.
    EXPECT_EQ(peer->messages().size(), 1);
    const QByteArray output = err.text();
    // Shows that the capture did catch the failed send's output. Without this, the missing
    // passwords below could just mean that nothing was caught.
    EXPECT_TRUE(output.contains("535")) << output.toStdString();
    for (const QByteArray& secret : {QByteArray("wrong-pass-1"), QByteArray("secret")}) {
        EXPECT_FALSE(output.contains(secret));
        // Goes through the files in the program's folder, the log among them, and searches their
        // raw bytes.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            EXPECT_FALSE(dir.read(name).contains(secret)) << name.toStdString();
    }
    // The log has to be there, or the search through the files would have proved little.
    EXPECT_TRUE(QDir(dir.path()).exists("mail.log"));
}

// A locked keyring that answers nothing at all: a send for which no login was kept never asks
// it; one whose login was kept fails with the store's reason once the real limit is over, and
// gives the windows back then.
TEST_F(SendWindowTest, ASilentStoreHoldsNoSendWithoutALoginAndFailsOneWithItsReason) {
    if (!testkeyring::running()) GTEST_SKIP() << "needs the test's own keyring";
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    AppState& s = appState();
    s.smtpServer = peer->server();
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));
    // Kept for another address than the one SetUp sets, so the first send has no kept login and
    // the second, after the address changes, has one.
    maillogin::keep(s.smtpServer, "kept@example.jp", {"user", "pw"});
    // The store has to answer while the login is being kept, so the test waits for the file of
    // kept logins before silencing the keyring.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dir.exists(maillogin::keptLoginsFile); }, 5000));
    testkeyring::Silenced silenced;
    ASSERT_TRUE(silenced.active());

    QElapsedTimer sinceSend;
    sinceSend.start();
    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    QPointer<SendWindow> w(sendWindows()[0]);
    ASSERT_TRUE(waitForSend(w, 5000));
    // Well below the store's limit measured further down, so the first send can't have waited for
    // an answer.
    EXPECT_LT(sinceSend.elapsed(), 3000);
    EXPECT_EQ(control<QLabel>(w, "statusLabel")->text(), QStringLiteral("送信しました。"));
    EXPECT_EQ(peer->messages().size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 3000));

    const int sendsBefore = mailtransport::lastSend().calls;
    s.mailAddress = QStringLiteral("kept@example.jp");
    sinceSend.restart();
    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    w = sendWindows()[0];
    ASSERT_TRUE(waitForSend(w, 15000));
    // The two bounds enclose a limit of about ten seconds: the send neither gives up early nor
    // waits a second time.
    EXPECT_GE(sinceSend.elapsed(), 9500);
    EXPECT_LT(sinceSend.elapsed(), 12000);
    EXPECT_EQ(control<QLabel>(w, "statusLabel")->text(), QStringLiteral("送信できませんでした。"));
    EXPECT_EQ(control<QLabel>(w, "reasonLabel")->text(),
              QStringLiteral("鍵の保管庫が応答しません"));
    // The transport is not called at all: a mail whose login can't be fetched is not tried without
    // it.
    EXPECT_EQ(mailtransport::lastSend().calls, sendsBefore) << "sent without its login";
    EXPECT_EQ(peer->messages().size(), 1);
    // Keys reach the main window again.
    auto* subject = control<QLineEdit>(main, "subjectBox");
    // Puts the cursor behind the text, so the typed letter lands at the end and the result is
    // predictable.
    QTest::keyClick(subject, Qt::Key_End);
    QTest::keyClick(subject, Qt::Key_X);
    EXPECT_EQ(subject->text(), QStringLiteral("件名x"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 3000));
    maillogin::forget(s.smtpServer, "kept@example.jp");
}

// Each fault of the server ends as a failure in the label with its reason, and the record is
// written anyway; a silent server fails once its reply limit is over, not twice that.
struct Fault {
    const char* mode;
    const char* reason;
};

// GoogleTest finds this overload by the argument's type and prints the mode for a parameter,
// instead of the bytes of the struct.
void PrintTo(const Fault& f, std::ostream* os) {
    *os << f.mode;
}

class SendFaultTest : public ::testing::TestWithParam<Fault> {};

TEST_P(SendFaultTest, NegativeWithItsReasonAndLogged) {
    TempAppDir dir;
    // The middle value is the reply limit of 1 s that the time check below counts on. The limits
    // hold beyond this window, so they are set back once the send is over.
    mailtransport::setTimeLimits({3000, 1000, 300000});
    const auto peer = SmtpPeer::fault(GetParam().mode);
    ASSERT_TRUE(peer->started());
    AppState& s = appState();
    s.logPath = dir.file("mail.log");
    s.logOutput = true;
    s.logAddress = 1;
    OutgoingMail mail;
    mail.server = peer->server();
    // Two recipients, so that the server can accept the first and refuse the second, and the
    // reason has to name the right one.
    mail.recipients = QStringLiteral("a@example.net;b@example.net");
    mail.senderAddress = QStringLiteral("me@example.jp");
    mail.senderName = QStringLiteral("n");
    // A line with a single dot ends the message in SMTP, so the transport has to escape it. The
    // log must still show the body as it was written.
    mail.body = QStringLiteral("本文\r\n.\r\n");

    auto* window = new SendWindow(mail);
    // Attached before showModeless(), which sets the send going, so the signal can't be missed.
    QSignalSpy finished(window, &SendWindow::sendFinished);
    QElapsedTimer took;
    took.start();
    window->showModeless();
    ASSERT_TRUE(finished.wait(10000));
    const qint64 ms = took.elapsed();
    mailtransport::setTimeLimits({});
    EXPECT_FALSE(finished[0][0].value<mailtransport::SendOutcome>().accepted);
    EXPECT_FALSE(mailtransport::lastSend().refused);
    auto* reason = control<QLabel>(window, "reasonLabel");
    EXPECT_EQ(control<QLabel>(window, "statusLabel")->text(),
              QStringLiteral("送信できませんでした。"));
    EXPECT_EQ(reason->text(), QString::fromUtf8(GetParam().reason));
    EXPECT_TRUE(reason->isVisibleTo(window));
    // The reason can take several lines, so its label is checked against both the right and the
    // bottom edge of the window.
    EXPECT_LT(reason->geometry().right(), window->width()) << "not cut off";
    EXPECT_LT(reason->geometry().bottom(), window->height()) << "not cut off";
    // One reply limit is 1000 ms and two would be 2000, so any result under 1900 leaves no room
    // for a second full wait.
    EXPECT_LT(ms, 1900) << "one reply limit of 1 s, and no second wait for QUIT";
    EXPECT_EQ(dir.read("mail.log"), sjis(sendLogRecord(mail, s, QString())));
}

// The silent modes stop answering at different steps but share one reason. Only the temporary code
// 451 brings the advice to try again later. The mode also serves as the test's name, so it must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, SendFaultTest,
    ::testing::Values(Fault{"refuse", "サーバーに接続できません"},
                      Fault{"silent", "サーバーが応答しません"},
                      Fault{"mail451", "サーバーが一時的に受け付けませんでした (451)\n"
                                       "サーバーの応答: try again later\n"
                                       "しばらくしてから送り直してください"},
                      Fault{"rcpt550", "サーバーが a@example.net を受け付けませんでした "
                                       "(550)\nサーバーの応答: no such user"},
                      Fault{"second_rcpt550", "サーバーが b@example.net を受け付けませんでした "
                                              "(550)\nサーバーの応答: no such user"},
                      Fault{"data554", "サーバーが受け付けませんでした (554)\n"
                                       "サーバーの応答: rejected"},
                      Fault{"silent_after_mail", "サーバーが応答しません"},
                      Fault{"silent_after_data", "サーバーが応答しません"},
                      Fault{"drop", "サーバーとの接続が切れました"}),
    [](const auto& info) { return std::string(info.param.mode); });

// The server's own refusal at each step of the dialogue: the lines the user reads, and the whole
// reply on standard error.
struct ServerRefusal {
    // Becomes the test's name, so it must be unique and keep to letters, digits and underscores.
    const char* label;
    const char* step; // where the fault server gives the reply
    const char* reply;
    const char* lines;
};

void PrintTo(const ServerRefusal& c, std::ostream* os) {
    *os << c.label;
}

class ServerRefusalTest : public ::testing::TestWithParam<ServerRefusal> {};

TEST_P(ServerRefusalTest, ShowsWhatToDoAndTheServersWords) {
    const ServerRefusal& c = GetParam();
    TempAppDir dir;
    appState().logOutput = false;
    mailtransport::setTimeLimits({3000, 1000, 300000});
    const auto peer = SmtpPeer::refusingAt(c.step, QString::fromUtf8(c.reply));
    ASSERT_TRUE(peer->started());
    OutgoingMail mail;
    mail.server = peer->server();
    // The second recipient is there for the rcpt2 rows, where the first is accepted and the
    // refusal must name the other one.
    mail.recipients = QStringLiteral("a@example.net;b@example.net");
    mail.senderAddress = QStringLiteral("me@example.jp");
    mail.senderName = QStringLiteral("n");
    mail.body = QStringLiteral("本文");

    // Set up before the window, because the reply is written to standard error while the send
    // runs.
    StderrCapture err;
    auto* window = new SendWindow(mail);
    QSignalSpy finished(window, &SendWindow::sendFinished);
    QElapsedTimer took;
    took.start();
    window->showModeless();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_LT(took.elapsed(), 1500) << "a refusal ends the send at once";
    mailtransport::setTimeLimits({});
    // Ends the capture, so the output of the checks that follow stays out of it.
    const QByteArray output = err.text();

    EXPECT_FALSE(finished[0][0].value<mailtransport::SendOutcome>().accepted);
    EXPECT_EQ(control<QLabel>(window, "statusLabel")->text(),
              QStringLiteral("送信できませんでした。"));
    const auto* reason = control<QLabel>(window, "reasonLabel");
    EXPECT_EQ(reason->text(), QString::fromUtf8(c.lines));
    EXPECT_TRUE(window->rect().contains(reason->geometry())) << "not cut off";
    // A reply of several lines is looked for line by line, and in full, even where the window
    // shows just its first line or cuts it short.
    for (const QByteArray& line : QByteArray(c.reply).split('\n'))
        EXPECT_TRUE(output.contains(line)) << output.toStdString();
    window->unload();
}

// The rows fix how the hint is chosen. A 4xx code reads as temporary and advises trying again, but
// "Relay access denied" points to the login setting even with 454. A 5xx at the mail step also
// points there, while one at the greeting or after the data gives no hint. At the recipient step
// the refused address is named. Of several reply lines the first is shown, and long words end in
// an ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Steps, ServerRefusalTest,
    ::testing::Values(
        ServerRefusal{
            "Greeting554", "greeting", "554 5.3.2 no service here",
            "サーバーが受け付けませんでした (554)\nサーバーの応答: 5.3.2 no service here"},
        ServerRefusal{"Greeting450", "greeting", "450 busy, please try again later",
                      "サーバーが一時的に受け付けませんでした (450)\n"
                      "サーバーの応答: busy, please try again later\n"
                      "しばらくしてから送り直してください"},
        ServerRefusal{"GreylistedAtMail", "mail", "450 4.7.1 please try again later",
                      "サーバーが一時的に受け付けませんでした (450)\n"
                      "サーバーの応答: 4.7.1 please try again later\n"
                      "しばらくしてから送り直してください"},
        ServerRefusal{"LoginRequiredAtMail", "mail", "530 5.7.0 Authentication required",
                      "サーバーが受け付けませんでした (530)\n"
                      "サーバーの応答: 5.7.0 Authentication required\n"
                      "メールの設定で「SMTP認証を使う」をオンにしてください"},
        ServerRefusal{"AccessDeniedAtMail", "mail", "554 Access denied",
                      "サーバーが受け付けませんでした (554)\n"
                      "サーバーの応答: Access denied\n"
                      "メールの設定で「SMTP認証を使う」をオンにしてください"},
        ServerRefusal{"SeveralLinesAtMail", "mail",
                      "550-5.7.1 Sender refused by policy\n550 5.7.1 see the help page",
                      "サーバーが受け付けませんでした (550)\n"
                      "サーバーの応答: 5.7.1 Sender refused by policy\n"
                      "メールの設定で「SMTP認証を使う」をオンにしてください"},
        ServerRefusal{"RelayDeniedAtRcpt", "rcpt", "454 4.7.1 <a@example.net>: Relay access denied",
                      "サーバーが a@example.net を一時的に受け付けませんでした (454)\n"
                      "サーバーの応答: 4.7.1 <a@example.net>: Relay access denied\n"
                      "メールの設定で「SMTP認証を使う」をオンにしてください"},
        ServerRefusal{"RelayRefusedAtRcpt", "rcpt",
                      "554 5.7.1 <a@example.net>: Relay access denied",
                      "サーバーが a@example.net を受け付けませんでした (554)\n"
                      "サーバーの応答: 5.7.1 <a@example.net>: Relay access denied\n"
                      "メールの設定で「SMTP認証を使う」をオンにしてください"},
        ServerRefusal{"SecondRecipientUnknown", "rcpt2", "550 5.1.1 <b@example.net>: no such user",
                      "サーバーが b@example.net を受け付けませんでした (550)\n"
                      "サーバーの応答: 5.1.1 <b@example.net>: no such user"},
        ServerRefusal{"SecondRecipientGreylisted", "rcpt2", "450 4.2.0 please try again later",
                      "サーバーが b@example.net を一時的に受け付けませんでした (450)\n"
                      "サーバーの応答: 4.2.0 please try again later\n"
                      "しばらくしてから送り直してください"},
        ServerRefusal{"MessageRefused", "data_end", "554 5.6.0 message content rejected",
                      "サーバーが受け付けませんでした (554)\n"
                      "サーバーの応答: 5.6.0 message content rejected"},
        ServerRefusal{"MessageDeferred", "data_end", "451 4.3.0 queue full, try again later",
                      "サーバーが一時的に受け付けませんでした (451)\n"
                      "サーバーの応答: 4.3.0 queue full, try again later\n"
                      "しばらくしてから送り直してください"},
        ServerRefusal{"LongWordsCutInTheWindowWholeOnStderr", "data_end",
                      "554 5.7.1 This message was refused because its sender's domain has no "
                      "published policy record at all",
                      "サーバーが受け付けませんでした (554)\n"
                      "サーバーの応答: 5.7.1 This message was refused because its sender's "
                      "domain …"}),
    [](const auto& info) { return std::string(info.param.label); });

// A server that requires a login, sent to without one: the hint says where to turn it on.
TEST_F(SendWindowTest, ALoginRequiredWithoutOneHintsAtTheSetting) {
    mailtransport::setCertificateAuthorities(KORINTO_SOURCE_DIR "/tests/send/test_ca.pem");
    const auto peer = SmtpPeer::sink(
        QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/trusted_localhost.pem"), "login");
    ASSERT_TRUE(peer->started());
    appState().smtpServer = peer->server();
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));
    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    QPointer<SendWindow> w(sendWindows()[0]);
    ASSERT_TRUE(waitForSend(w));
    mailtransport::setCertificateAuthorities({});
    const QStringList lines = control<QLabel>(w, "reasonLabel")->text().split(u'\n');
    // The count is asserted before the lines are indexed: the refusal, the server's words and the
    // hint.
    ASSERT_EQ(lines.size(), 3) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("サーバーが受け付けませんでした (530)"));
    // Only the start of the server's words is compared; the rest is its own wording.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("サーバーの応答: 5.7.0 ")))
        << lines[1].toStdString();
    EXPECT_EQ(lines[2], QStringLiteral("メールの設定で「SMTP認証を使う」をオンにしてください"));
    // The mail must not have got through without the login.
    EXPECT_TRUE(peer->messages().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, 3000));
}

// While the mail is on its way no window takes keys or clicks; the send window's closing second
// does.
TEST_F(SendWindowTest, NoKeysOrClicksReachAnyWindowWhileTheMailIsOnItsWay) {
    // The silent server keeps the send open until the reply limit of 1 s is over, and the keys and
    // clicks below have to fall within that time.
    mailtransport::setTimeLimits({3000, 1000, 300000});
    const auto peer = SmtpPeer::fault(QStringLiteral("silent"));
    ASSERT_TRUE(peer->started());
    appState().smtpServer = peer->server();
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));
    control<QPushButton>(main, "sendButton")->click();
    ASSERT_EQ(sendWindows().size(), 1);
    SendWindow* w = sendWindows()[0];
    // Makes sure that the input really comes during the send; after it, the same keys would be
    // accepted.
    ASSERT_TRUE(w->isSending());

    QTest::keyClicks(control<QLineEdit>(main, "subjectBox"), "abc");
    // The clear button would empty the boxes if the click got through, so the unchanged subject
    // and body below cover it along with the typed letters.
    QTest::mouseClick(control<QPushButton>(main, "clearButton"), Qt::LeftButton);
    // Escape goes to the send window itself, which must still be open afterwards.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_EQ(control<QLineEdit>(main, "subjectBox")->text(), QStringLiteral("件名"));
    EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), QStringLiteral("本文"));
    EXPECT_EQ(sendWindows(), QList<SendWindow*>{w});

    ASSERT_TRUE(waitForSend(w));
    mailtransport::setTimeLimits({});
    // The focus is given back to the box by hand, so the check is about the window taking keys
    // again and not about where the focus went.
    control<QLineEdit>(main, "subjectBox")->setFocus();
    QTest::keyClicks(control<QLineEdit>(main, "subjectBox"), "x");
    EXPECT_EQ(control<QLineEdit>(main, "subjectBox")->text(), QStringLiteral("件名x"));
}

} // namespace
