// The transport's time limits at their real lengths, against servers that are slow or go silent.
#include "send/mail_transport.h"

#include "send/send_window.h"
#include "smtp_peer.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

std::int32_t send(const QString& server) {
    const QByteArray header = sjis(sendHeaderBlock("n", "me@example.jp"));
    return mailtransport::send(sjis(server).constData(), "you@example.net", nullptr, nullptr,
                               "me@example.jp", "s", "b", header.constData(), nullptr, 1);
}

// libcurl's connect timeout would count the greeting against the 15 s of the TCP connection.
TEST(TimeLimits, AGreetingAfterTwentySecondsStillSends) {
    const auto peer = SmtpPeer::fault(QStringLiteral("greeting_after_20s"));
    ASSERT_TRUE(peer->started());
    EXPECT_EQ(send(peer->server()), 0) << mailtransport::lastSend().error;
    EXPECT_TRUE(peer->heard().contains("DATA"));
}

// One reply limit of 60 s, and no second one spent waiting for the reply to QUIT.
TEST(TimeLimits, SilenceAfterMailFailsInSixtyToSixtyFiveSeconds) {
    const auto peer = SmtpPeer::fault(QStringLiteral("silent_after_mail"));
    ASSERT_TRUE(peer->started());
    QElapsedTimer took;
    took.start();
    EXPECT_LT(send(peer->server()), 0);
    EXPECT_GE(took.elapsed(), 60000);
    EXPECT_LE(took.elapsed(), 65000);
    EXPECT_EQ(mailtransport::lastSend().reason, QStringLiteral("サーバーが応答しません"));
}

} // namespace
