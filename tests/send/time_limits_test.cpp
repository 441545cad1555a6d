// The transport's time limits at their real lengths, against servers that are slow or go silent.
#include "send/mail_transport.h"

#include "smtp_peer.h"
#include "support/test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// The first line the send window would show for the last send: its reason.
QString firstReasonLine() {
    return mailtransport::reasonLines(mailtransport::lastSend().outcome).value(0);
}

// Whether the server accepted the mail.
bool send(const QString& server) {
    return mailtransport::send({server, "you@example.net", "s", "b", "me@example.jp", "n", {}})
        .accepted;
}

// libcurl's connect timeout would count the greeting against the 15 s of the TCP connection.
TEST(TimeLimits, AGreetingAfterTwentySecondsStillSends) {
    const auto peer = SmtpPeer::fault(QStringLiteral("greeting_after_20s"));
    ASSERT_TRUE(peer->started());
    EXPECT_TRUE(send(peer->server())) << mailtransport::lastSend().error;
    EXPECT_TRUE(peer->heard().contains("DATA"));
}

// One reply limit of 60 s, and no second one spent waiting for the reply to QUIT.
TEST(TimeLimits, SilenceAfterMailFailsInSixtyToSixtyFiveSeconds) {
    const auto peer = SmtpPeer::fault(QStringLiteral("silent_after_mail"));
    ASSERT_TRUE(peer->started());
    QElapsedTimer took;
    took.start();
    EXPECT_FALSE(send(peer->server()));
    EXPECT_GE(took.elapsed(), 60000);
    EXPECT_LE(took.elapsed(), 65000);
    EXPECT_EQ(firstReasonLine(), QStringLiteral("サーバーが応答しません"));
}

} // namespace
