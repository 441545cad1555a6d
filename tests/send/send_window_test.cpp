// The send window in Qt Test: painted before the send, the ten arguments, the outcome, the
// one-second unload, a second request while open, the log.
#include "send/send_window.h"

#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/codepage.h"
#include "platform/direct_input_line_edit.h"
#include "platform/twips.h"
#include "send/nmail.h"
#include "send/send_log.h"
#include "smtp_peer.h"
#include "support/test_support.h"

#include "qt_printing.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Notes how many sends had started when the send window's label was first painted.
class PaintWatch : public QObject {
public:
    int sendsAtFirstPaint = -1;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && sendsAtFirstPaint < 0 &&
            watched->objectName() == u"Label1" && qobject_cast<Form4*>(watched->parent()))
            sendsAtFirstPaint = nmail::lastSend().calls;
        return false;
    }
};

class SendWindowTest : public ::testing::Test {
protected:
    TempAppDir dir;
    Form1* main = nullptr;

    void SetUp() override {
        main = showMainWindow();
        AppState& s = Module1::state();
        s.strMailAddress = QStringLiteral("me@example.jp");
        s.strName = QStringLiteral("山田");
    }

    void fill(const QString& to, const QString& subject, const QString& body) {
        main->Text3->setText(to);
        main->Text2->setText(subject);
        main->Text1->setText(body);
    }

    static QList<Form4*> sendWindows() {
        QList<Form4*> out;
        for (Form* f : Form::loadedForms())
            if (auto* w = qobject_cast<Form4*>(f)) out << w;
        return out;
    }
};

TEST_F(SendWindowTest, SendsOncePaintedFirstAndUnloadsAfterASecond) {
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    Module1::state().strSmtpServer = peer->server();
    fill("you@example.net", QString(), QStringLiteral("一行目\r\n\r\n三行目"));
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    const int sendsBefore = nmail::lastSend().calls;

    main->Command1->click();
    QElapsedTimer sinceSend;
    sinceSend.start();
    qApp->removeEventFilter(&watch);

    ASSERT_EQ(sendWindows().size(), 1);
    Form4* w = sendWindows()[0];
    EXPECT_EQ(watch.sendsAtFirstPaint, sendsBefore) << "the label was not painted before the send";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korinto - 送信"));
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                                     Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(w->size(), QSize(twips::toPixels(2925), twips::toPixels(750)));
    EXPECT_EQ(w->Image1->geometry(), twips::rect(120, 120, 480, 480));
    EXPECT_EQ(w->Label1->pos(), QPoint(twips::toPixels(840), twips::toPixels(240)));
    EXPECT_EQ(w->Label1->text(), QStringLiteral("送信中・・・"));
    EXPECT_NEAR(w->twipsTop(), main->twipsTop() + main->twipsHeight() / 2 - w->twipsHeight() / 2,
                15);
    EXPECT_NEAR(w->twipsLeft(), main->twipsLeft() + main->twipsWidth() / 2 - w->twipsWidth() / 2,
                15);
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);

    // The ten arguments: empty subject as an empty string, 3, 4 and 9 null, 10 is 1.
    const nmail::SendRecord& r = nmail::lastSend();
    EXPECT_EQ(r.calls, sendsBefore + 1);
    EXPECT_EQ(r.args[0], sjis(peer->server()));
    EXPECT_EQ(r.args[1], QByteArray("you@example.net"));
    EXPECT_FALSE(r.args[2] || r.args[3] || r.args[8]);
    EXPECT_EQ(r.args[4], QByteArray("me@example.jp"));
    EXPECT_EQ(r.args[5], QByteArray(""));
    EXPECT_EQ(r.args[6], sjis(QStringLiteral("一行目\r\n\r\n三行目")));
    EXPECT_EQ(r.args[7], sjis(QStringLiteral("X-Mailer: Korinto ver3.1\r\nFrom: 山田<me@example.jp>"
                                             "\r\nReply-To: me@example.jp")));
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.result, 0) << r.error;
    EXPECT_EQ(Module1::state().strHeader, cp932::decode(*r.args[7]));

    // A second request while the window is open sends nothing more.
    fill("other@example.net", QStringLiteral("二通目"), QStringLiteral("別の本文"));
    main->Command1->click();
    EXPECT_EQ(nmail::lastSend().calls, sendsBefore + 1);
    EXPECT_EQ(sendWindows(), QList<Form4*>{w});
    EXPECT_EQ(Module1::state().strSendTo, "other@example.net");

    QPointer<Form4> watched(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 3000));
    EXPECT_GE(sinceSend.elapsed(), 900);
    EXPECT_EQ(peer->messages().size(), 1);
    EXPECT_FALSE(dir.exists("mail.log")) << "logging is off";
    EXPECT_FALSE(main->mnuLog->isEnabled());
}

TEST_F(SendWindowTest, FailureShowsInTheLabelIsLoggedAndTheNextSendStartsAfresh) {
    const auto refusing = SmtpPeer::fault(QStringLiteral("refuse"));
    ASSERT_TRUE(refusing->started());
    AppState& s = Module1::state();
    s.strSmtpServer = refusing->server();
    s.blnLogOutput = true;
    s.intLogAddress = 1;
    s.intLogMessage = 1;
    fill("you@example.net", QStringLiteral("件名"), QStringLiteral("本文"));

    main->Command1->click();
    ASSERT_EQ(sendWindows().size(), 1);
    QPointer<Form4> first(sendWindows()[0]);
    EXPECT_EQ(first->Label1->text(), QStringLiteral("送信できませんでした。"));
    EXPECT_LT(nmail::lastSend().result, 0);
    const QByteArray record = sjis(sendLogRecord(s, QString()));
    EXPECT_EQ(dir.read("mail.log"), record);
    EXPECT_TRUE(main->mnuLog->isEnabled());
    {
        EditorSpy editor;
        main->mnuLog->trigger();
        EXPECT_EQ(editor.paths, QStringList{dir.file("mail.log")});
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 3000));

    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    s.strSmtpServer = peer->server();
    main->Command1->click();
    ASSERT_EQ(sendWindows().size(), 1);
    EXPECT_EQ(sendWindows()[0]->Label1->text(), QStringLiteral("送信中・・・"));
    EXPECT_EQ(peer->messages().size(), 1);
    EXPECT_EQ(dir.read("mail.log"), record + record);
}

// Each fault of the server ends as a failure in the label, and the record is written anyway.
class SendFaultTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SendFaultTest, NegativeAndLogged) {
    TempAppDir dir;
    nmail::setTimeLimits(3000, 1);
    const auto peer = SmtpPeer::fault(GetParam());
    ASSERT_TRUE(peer->started());
    AppState& s = Module1::state();
    s.strSmtpServer = peer->server();
    s.strSendTo = QStringLiteral("a@example.net;b@example.net");
    s.strMailAddress = QStringLiteral("me@example.jp");
    s.strName = QStringLiteral("n");
    s.strMessage = QStringLiteral("本文\r\n.\r\n");
    s.strLogPath = dir.file("mail.log");
    s.blnLogOutput = true;
    s.intLogAddress = 1;

    Form* w = Form::named(QStringLiteral("Form4"));
    ASSERT_NE(w, nullptr);
    w->showModeless();
    nmail::setTimeLimits(15000, 60);
    EXPECT_LT(nmail::lastSend().result, nmail::resultTransportFailed);
    EXPECT_EQ(static_cast<Form4*>(w)->Label1->text(), QStringLiteral("送信できませんでした。"));
    EXPECT_EQ(dir.read("mail.log"), sjis(sendLogRecord(s, QString())));
}

INSTANTIATE_TEST_SUITE_P(Modes, SendFaultTest,
                         ::testing::Values("refuse", "silent", "mail451", "rcpt550",
                                           "second_rcpt550", "data554", "silent_after_data",
                                           "drop"));

} // namespace
