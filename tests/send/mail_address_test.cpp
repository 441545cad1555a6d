// The server text, the submission URL and the address check.
#include "send/mail_address.h"

#include "qt_printing.h"

#include <gtest/gtest.h>

namespace {

// Runs the server-text parser, the URL builder and the address checks over tables of accepted and
// refused texts. The URL tests build their Server values by hand, so the builder's own refusal of
// a bad host is checked apart from the parser's. A refusal is an empty result, and most checks
// stream the input so that a failure names its row.
TEST(ServerTextTest, TakesApartTheThreeForms) {
    struct Case {
        const char* text;
        const char* host;
        int port;
        bool ipv6;
    };
    // A missing port becomes 25, outer blanks are dropped, and the brackets of an IPv6 host are
    // taken off and remembered in ipv6.
    const Case cases[] = {
        {"smtp.example.jp", "smtp.example.jp", 25, false},
        {"smtp.example.jp:587", "smtp.example.jp", 587, false},
        {"  127.0.0.1:2525 ", "127.0.0.1", 2525, false},
        {"[::1]:2525", "::1", 2525, true},
        {"[2001:db8::1]", "2001:db8::1", 25, true},
    };
    for (const Case& c : cases) {
        const auto s = mailaddr::parseServer(QString::fromLatin1(c.text));
        // ASSERT rather than EXPECT, as the next lines dereference the result.
        ASSERT_TRUE(s) << c.text;
        EXPECT_EQ(s->host, c.host) << c.text;
        EXPECT_EQ(s->port, c.port) << c.text;
        EXPECT_EQ(s->ipv6, c.ipv6) << c.text;
    }
    // 65536 is one past the largest port, and an IPv6 host without brackets is refused because its
    // colons can't be told from the port's.
    for (const char* bad : {"", "host:", "host:0", "host:65536", "host:25x", ":25", "[::1", "[]:25",
                            "[::1]x", "[::1]:", "::1", "smtp://host"})
        EXPECT_FALSE(mailaddr::parseServer(QString::fromLatin1(bad))) << bad;
    // A host that a C string or a URL would read as another host (found by fuzzing: the NUL
    // cut the name short on its way to libcurl).
    for (const QString& bad : {QString::fromLatin1("evil.example\0.smtp.example.jp", 31),
                               QStringLiteral("smtp\r.example.jp"), QStringLiteral("a b:25"),
                               QStringLiteral("user@host"), QStringLiteral("[::1%eth0]:25"),
                               QStringLiteral("host/path")})
        EXPECT_FALSE(mailaddr::parseServer(bad)) << bad.toStdString();
    EXPECT_TRUE(mailaddr::parseServer(QStringLiteral("メール.example.jp:587")));
}

TEST(ServerTextTest, UrlComesFromTheUrlApiWithTheEhloNameAsPath) {
    using mailaddr::Server;
    EXPECT_EQ(mailaddr::submissionUrl(Server{"smtp.example.jp", 25, false}, "example.jp"),
              "smtp://smtp.example.jp:25/example.jp");
    // Port 465 alone changes the scheme to smtps, the form with TLS from the first byte.
    EXPECT_EQ(mailaddr::submissionUrl(Server{"smtp.example.jp", 465, false}, "example.jp"),
              "smtps://smtp.example.jp:465/example.jp");
    // The ipv6 flag puts the brackets back around the host, while those in the EHLO name are
    // percent-encoded as part of the path.
    EXPECT_EQ(mailaddr::submissionUrl(Server{"::1", 2525, true}, "[192.0.2.1]"),
              "smtp://[::1]:2525/%5b192.0.2.1%5d");
    // Text that would change the URL's meaning if pasted into it is refused as a host.
    for (const char* host : {"a b", "a/b", "evil@host", "a?b", "a#b", "a:b"})
        EXPECT_FALSE(mailaddr::submissionUrl(Server{host, 25, false}, "example.jp")) << host;
}

TEST(AddressTest, SendableAddresses) {
    for (const char* ok : {"a@b", "first.last+tag@example.co.jp", "x@[192.0.2.1]"})
        EXPECT_TRUE(mailaddr::isSendable(QString::fromLatin1(ok))) << ok;
    // Blanks, control characters including DEL, and angle brackets are refused wherever they
    // stand.
    for (const char* bad : {"", "a", "@b", "a@", "a@@b", "a@b@c", "a b@c", "a@b\t", "a\r\n@b",
                            "<a@b>", "a@b>", "a\x7f@b"})
        EXPECT_FALSE(mailaddr::isSendable(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(mailaddr::isSendable(QStringLiteral("あ@example.jp")));
    EXPECT_EQ(mailaddr::splitRecipients("a@b;c@d"), QStringList({"a@b", "c@d"}));
    // The empty piece after the last semicolon fails the whole list, not just itself.
    EXPECT_FALSE(mailaddr::splitRecipients("a@b;"));
    // A comma doesn't separate recipients.
    EXPECT_FALSE(mailaddr::splitRecipients("a@b,c@d"));
}

} // namespace
