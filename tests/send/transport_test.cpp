// The transport against real SMTP servers on loopback: what arrives, what fails, what is refused.
#include "send/mail_transport.h"

#include "smtp_peer.h"
#include "support/test_support.h"

#include "qt_printing.h"
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// The first line the send window would show for the last send: its reason.
QString firstReasonLine() {
    // value(0) gives an empty string when there are no lines, so a missing reason fails the
    // comparison instead of stopping the run.
    return mailtransport::reasonLines(mailtransport::lastSend().outcome).value(0);
}

// The default addresses are valid, so a test sets just the fields it is about.
struct Mail {
    QString to = QStringLiteral("you@example.net");
    QString from = QStringLiteral("me@example.jp");
    QString name;
    QString subject;
    QString body;
};

// Whether the server accepted the mail.
bool send(const QString& server, const Mail& m, const maillogin::Login* login = nullptr) {
    // The login starts out absent and is filled in only when the caller passes one; a null pointer
    // therefore means sending without a login.
    OutgoingMail mail{server, m.to, m.subject, m.body, m.from, m.name, std::nullopt};
    if (login) mail.login = *login;
    return mailtransport::send(mail).accepted;
}

// Bodies are typed with CR LF, while the reader hands back lines ending in LF; expected texts go
// through here before they are compared.
QString lf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// One mail as typed and the form its body must travel in. The charset is the body's alone: the
// subject and the name may need another one, as in LongUtf8Subject, where the subject holds
// circled digits and the body is still iso-2022-jp.
struct RoundTrip {
    const char* label;
    QString name, subject, body;
    const char* charset; // of the body
    const char* encoding;
};

// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failing
// case would be shown as the raw bytes of the struct.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.label;
}

class DeliveryTest : public ::testing::TestWithParam<RoundTrip> {};

// Each case gets a server of its own, so the mail is message 1 there. It is checked in three ways:
// the decoded reading from messages(), the raw bytes, and the envelope, which need not agree with
// the headers.
TEST_P(DeliveryTest, ArrivesDecodingToWhatWasTyped) {
    const RoundTrip& c = GetParam();
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    Mail m;
    m.name = c.name;
    m.subject = c.subject;
    m.body = c.body;
    ASSERT_TRUE(send(peer->server(), m)) << mailtransport::lastSend().error;

    const QList<QJsonObject> got = peer->messages();
    // This has to be an ASSERT, because the next line takes the first element.
    ASSERT_EQ(got.size(), 1);
    const QJsonObject& msg = got[0];
    EXPECT_EQ(msg["from_name"].toString(), c.name);
    EXPECT_EQ(msg["from_address"].toString(), "me@example.jp");
    EXPECT_EQ(msg["subject"].toString(), c.subject);
    // The message ends in one line break more than was typed: "Line one\r\nLine two" is read back
    // as "Line one\nLine two\n", and an empty body as "\n".
    EXPECT_EQ(msg["body"].toString(), lf(c.body) + "\n");
    EXPECT_EQ(msg["content_type"].toString(), QStringLiteral("text/plain;") + c.charset);
    EXPECT_EQ(msg["transfer_encoding"].toString(), c.encoding);
    EXPECT_FALSE(msg["bare_line_break"].toBool());
    EXPECT_LE(msg["longest_header_line"].toInt(), 76);
    // The header names are collected first, so that the loop below can report by name each one
    // that is missing.
    QStringList headers;
    for (const auto& h : msg["headers"].toArray())
        headers << h.toString();
    for (const char* h : {"Date", "Message-ID", "MIME-Version", "To", "X-Mailer", "Reply-To"})
        EXPECT_TRUE(headers.contains(h)) << h;
    EXPECT_FALSE(peer->raw(1).contains("\x1b(I")) << "half-width katakana in JIS X 0201";

    // Every encoded word stands alone: at most 75 characters, decodable by itself.
    for (const char* field : {"subject_words", "from_words"}) {
        // The words are joined with nothing between them, as a mail reader must do with adjacent
        // encoded words. A character split over two words would already have failed the check of
        // "ok", since each word is decoded by itself.
        QString joined;
        const QJsonArray words = msg[field].toArray();
        for (const auto& value : words) {
            const QJsonObject w = value.toObject();
            EXPECT_LE(w["length"].toInt(), 75) << field;
            EXPECT_TRUE(w["ok"].toBool()) << field;
            joined += w["text"].toString();
        }
        // A subject or name that went out as plain text has no encoded words, and there is nothing
        // to join or compare; its text was already checked above.
        if (!words.isEmpty()) {
            // The first letter of the field picks the expected text: "subject_words" is held
            // against the subject, "from_words" against the name.
            EXPECT_EQ(joined, QString(field)[0] == u's' ? c.subject : c.name) << field;
        }
    }
    const QJsonObject env = peer->envelope(1);
    EXPECT_EQ(env["from"].toString(), "me@example.jp");
    EXPECT_EQ(env["to"].toArray(), QJsonArray({"you@example.net"}));
    EXPECT_EQ(env["ehlo"].toString(), "example.jp");
}

// Long enough to need several encoded words. The run of ASCII at its end makes the encoder change
// character sets inside the text; doubled, it also serves as a longer subject.
const QString longJapanese =
    QStringLiteral("長い件名：携帯電話あての短いメールを書くための小さなプログラムから送る、"
                   "とても長い件名が何語にも分かれて届くことを確かめる試験です。ABC def 123");

// The cases fall on both sides of each choice the transport makes. Text that fits ISO-2022-JP
// stays in it as 7bit; half-width katakana, circled digits and emoji move the body to UTF-8 in
// base64. The last case keeps the charset but not the encoding: 600 kana at two octets each make a
// line of 1200 octets, above the 998 that SMTP allows, so base64 has to break it up. The dots test
// SMTP's dot stuffing, where a lone "." would otherwise end the message early.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliveryTest,
    ::testing::Values(
        RoundTrip{"Ascii", "Taro Yamada", "Hello there", "Line one\r\nLine two", "iso-2022-jp",
                  "7bit"},
        RoundTrip{"JisOnlyJapanese", "山田 太郎", "こんにちは、件名です",
                  "本文の一行目\r\n二行目です。", "iso-2022-jp", "7bit"},
        RoundTrip{"JisTwins", "〜‖−", "〜‖−¢£¬", "波〜ダッシュ―と¢£¬と‖−", "iso-2022-jp", "7bit"},
        RoundTrip{"HalfWidthKatakanaGoUtf8", "ﾔﾏﾀﾞ", "ｶﾀｶﾅの件名", "ﾊﾝｶｸｶﾀｶﾅ\r\nです", "utf-8",
                  "base64"},
        RoundTrip{"CircledDigitGoesUtf8", "①さん", "①番", "丸数字①", "utf-8", "base64"},
        RoundTrip{"EmojiArrivesAsTyped", "山田😀", "件名🎉と𠮷", "本文😀\r\n𠮷野家", "utf-8",
                  "base64"},
        RoundTrip{"LongSubjectInManyWords", longJapanese, longJapanese + longJapanese, "本文",
                  "iso-2022-jp", "7bit"},
        RoundTrip{"LongUtf8Subject", "名前", QString(40, QChar(0x2460)) + longJapanese, "x",
                  "iso-2022-jp", "7bit"},
        RoundTrip{"AsciiSubjectThatMustBeEncoded", "Yamada, Taro", "  two  blanks =?x?= ", "",
                  "iso-2022-jp", "7bit"},
        RoundTrip{"LinesBeginningWithDots", "n", "dots", ".\r\n..\r\n.leading\r\nmid.\r\n.",
                  "iso-2022-jp", "7bit"},
        RoundTrip{"EmptySubjectAndBody", "n", "", "", "iso-2022-jp", "7bit"},
        RoundTrip{"BlankLinesKept", "n", "s", "\r\n\r\n本文\r\n\r\n", "iso-2022-jp", "7bit"},
        RoundTrip{"LineOverNineHundredNinetyEightOctets", "n", "s",
                  QString(600, QChar(u'あ')) + "\r\n次の行", "iso-2022-jp", "base64"}),
    [](const auto& info) { return std::string(info.param.label); });

// Recipients are typed with a semicolon between them, but the To header must separate them by a
// comma and a blank. One stored message with both addresses in its envelope shows that the mail
// went out in a single transaction.
TEST(TransportTest, EveryRecipientReceivesIt) {
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    Mail m;
    m.to = QStringLiteral("a@example.net;b@example.org");
    m.name = QStringLiteral("送り主");
    ASSERT_TRUE(send(peer->server(), m)) << mailtransport::lastSend().error;
    ASSERT_EQ(peer->messages().size(), 1);
    EXPECT_EQ(peer->envelope(1)["to"].toArray(), QJsonArray({"a@example.net", "b@example.org"}));
    EXPECT_TRUE(peer->raw(1).contains("To: a@example.net, b@example.org\r\n"));
}

// No login is involved here: a server that offers STARTTLS gets it for any mail, and a certificate
// that does not verify ends the attempt instead of letting the mail go on in plain text.
TEST(TransportTest, UnverifiableStartTlsCertificateFails) {
    const auto peer =
        SmtpPeer::sink(QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/untrusted_localhost.pem"));
    ASSERT_TRUE(peer->started());
    Mail m;
    m.name = QStringLiteral("n");
    EXPECT_FALSE(send(peer->server(), m));
    // libcurl's code for a peer certificate that does not verify is 60.
    EXPECT_EQ(mailtransport::lastSend().curlCode, 60) << mailtransport::lastSend().error;
    EXPECT_TRUE(peer->messages().isEmpty());
}

// Logins against servers that take them over TLS only, with a test CA that the transport is
// told to trust (never with verification off).
class LoginTest : public ::testing::Test {
protected:
    // The authorities and the port below are settings of the transport, not of this fixture, and
    // would carry over to later tests in the same process; TearDown puts both back. The time
    // limits are not among them, so a test here that changes those must reset them itself.
    void SetUp() override {
        mailtransport::setCertificateAuthorities(KORINTO_SOURCE_DIR "/tests/send/test_ca.pem");
    }
    void TearDown() override {
        mailtransport::setCertificateAuthorities({});
        mailtransport::setImplicitTlsPort(465);
    }
    static Mail mail() {
        Mail m;
        m.name = QStringLiteral("n");
        m.body = QStringLiteral("本文");
        return m;
    }
    // For the tests in which the TLS handshake has to succeed; the others name the untrusted one
    // themselves.
    const QString certificate =
        QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/trusted_localhost.pem");
};

TEST_F(LoginTest, RightLoginSendsAndAWrongOneFailsWith535) {
    // The same expectations hold for both ways into TLS: the upgrade by STARTTLS and TLS from the
    // first byte.
    for (const char* tls : {"login", "implicit-login"}) {
        SCOPED_TRACE(tls);
        const auto peer = SmtpPeer::sink(certificate, tls);
        ASSERT_TRUE(peer->started());
        // The transport starts with TLS at once only on the implicit TLS port. The peer listens on
        // a port of its own rather than 465, so that port has to be declared before the first
        // send.
        if (QString(tls) == "implicit-login") mailtransport::setImplicitTlsPort(peer->port());
        const maillogin::Login right{"user", "secret"}, wrong{"user", "wrong"};

        // The wrong login goes first, on the same server as the right one. The empty list after it
        // and the single message at the end together show that the failed attempt delivered
        // nothing.
        EXPECT_FALSE(send(peer->server(), mail(), &wrong));
        EXPECT_EQ(mailtransport::lastSend().failure, smtp::Failure::Login);
        EXPECT_EQ(firstReasonLine(), QStringLiteral("認証に失敗しました (535)"));
        EXPECT_TRUE(peer->messages().isEmpty());

        ASSERT_TRUE(send(peer->server(), mail(), &right)) << mailtransport::lastSend().error;
        ASSERT_EQ(peer->messages().size(), 1);
        EXPECT_EQ(peer->messages()[0]["body"].toString(), QStringLiteral("本文\n"));
    }
}

// The server turns down the mail itself, not a login, so the failure must be Refused. Login is
// kept for credentials that were tried and rejected.
TEST_F(LoginTest, WithoutALoginTheServerThatRequiresOneRefusesTheMail) {
    const auto peer = SmtpPeer::sink(certificate, "login");
    ASSERT_TRUE(peer->started());
    EXPECT_FALSE(send(peer->server(), mail()));
    EXPECT_EQ(mailtransport::lastSend().failure, smtp::Failure::Refused);
    EXPECT_TRUE(peer->messages().isEmpty());
}

TEST_F(LoginTest, AnUnverifiableCertificateStopsTheLogin) {
    const auto peer = SmtpPeer::sink(
        QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/untrusted_localhost.pem"), "login");
    ASSERT_TRUE(peer->started());
    const maillogin::Login login{"user", "secret"};
    EXPECT_FALSE(send(peer->server(), mail(), &login));
    // The reason must name the certificate: a line about the login would send the user looking for
    // a wrong password.
    EXPECT_EQ(firstReasonLine(), QStringLiteral("証明書を確認できません"));
    EXPECT_TRUE(peer->messages().isEmpty());
}

// Nothing but the greeting's answers go out in plain text: no AUTH, no MAIL, no message.
TEST_F(LoginTest, NoTlsNoLoginAndARefusedStartTlsNoMail) {
    const maillogin::Login login{"user", "secret"};
    // starttls454 appears twice because a refused STARTTLS must stop the mail whether or not there
    // is a login to protect. The other mode is run only with a login, which is what makes TLS a
    // requirement there.
    const struct {
        const char* mode;
        const maillogin::Login* login;
        smtp::Failure failure;
        const char* reason;
    } cases[] = {
        {"login_without_starttls", &login, smtp::Failure::TlsNotOffered,
         "サーバーが暗号化 (STARTTLS) に対応していません"},
        {"starttls454", &login, smtp::Failure::StartTlsRefused,
         "サーバーが暗号化 (STARTTLS) を断りました (454)"},
        {"starttls454", nullptr, smtp::Failure::StartTlsRefused,
         "サーバーが暗号化 (STARTTLS) を断りました (454)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.login ? " with a login" : " without a login"));
        const auto peer = SmtpPeer::fault(c.mode);
        ASSERT_TRUE(peer->started());
        EXPECT_FALSE(send(peer->server(), mail(), c.login));
        EXPECT_EQ(mailtransport::lastSend().failure, c.failure);
        EXPECT_EQ(firstReasonLine(), QString::fromUtf8(c.reason));
        // SMTP commands may come in either case, so the log is raised to upper case before the
        // search; the password "secret" is therefore looked for as "SECRET".
        const QString heard = peer->heard().toUpper();
        // This shows that the transport did connect and speak. Without it the three checks below
        // would also pass on an empty log.
        EXPECT_TRUE(heard.contains("EHLO")) << heard.toStdString();
        EXPECT_FALSE(heard.contains("AUTH")) << heard.toStdString();
        EXPECT_FALSE(heard.contains("MAIL")) << heard.toStdString();
        EXPECT_FALSE(heard.contains("SECRET")) << heard.toStdString();
    }
}

// A TLS handshake that never ends is held to the connection's limit, not to the reply limit.
TEST_F(LoginTest, AHandshakeThatHangsFailsAtTheConnectionLimit) {
    const auto peer = SmtpPeer::fault(QStringLiteral("silent"));
    ASSERT_TRUE(peer->started());
    mailtransport::setImplicitTlsPort(peer->port());
    // The first figure limits the connection, the second a reply. With 500 ms against 10 s, a time
    // below 2 s can only mean that the handshake was held to the first.
    mailtransport::setTimeLimits({500, 10000, 300000});
    QElapsedTimer took;
    took.start();
    const maillogin::Login login{"user", "secret"};
    EXPECT_FALSE(send(peer->server(), mail(), &login));
    // Reset straight after the send, since this fixture's TearDown does not touch the limits.
    mailtransport::setTimeLimits({});
    EXPECT_LT(took.elapsed(), 2000);
    EXPECT_EQ(firstReasonLine(), QStringLiteral("暗号化した接続ができません"));
}

// With TLS from the first byte, the greeting can come only after the handshake: its limit runs
// from there, not from the connection.
TEST_F(LoginTest, TheGreetingAfterASlowHandshakeHasItsWholeReplyLimit) {
    // The server holds back the handshake for 1.5 s and the greeting for another 1.5 s. With
    // limits of 2 s and 2.5 s each part fits its own limit, but a reply limit counted from the
    // connection would run out at 2.5 s, before the greeting comes at 3 s.
    const auto peer = SmtpPeer::fault(QStringLiteral("slow_implicit_tls"));
    ASSERT_TRUE(peer->started());
    mailtransport::setImplicitTlsPort(peer->port());
    // Ordered as the real limits are (the handshake's below a reply's); the greeting comes 3 s
    // after the connection, 1.5 s after the handshake.
    mailtransport::setTimeLimits({2000, 2500, 300000});
    // The result is kept, so that the limits are back to normal before anything is checked.
    const bool sent = send(peer->server(), mail());
    mailtransport::setTimeLimits({});
    EXPECT_TRUE(sent) << mailtransport::lastSend().error;
    EXPECT_TRUE(peer->heard().contains("DATA")) << peer->heard().toStdString();
}

// Refused before any connection: the server hears nothing.
struct Refusal {
    const char* label;
    Mail mail;
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.label;
}

// Starts from a mail that would be accepted and lets the caller spoil one field, so that each
// refusal has a single cause. The parameter is a plain function pointer, which means the lambdas
// passed in cannot capture anything.
Mail with(void (*change)(Mail&)) {
    Mail m;
    m.name = QStringLiteral("n");
    change(m);
    return m;
}

// Short limits: a refusal that breaks would otherwise wait a minute for the silent server.
class RefusalTest : public ::testing::TestWithParam<Refusal> {
protected:
    void SetUp() override { mailtransport::setTimeLimits({1000, 1000, 3000}); }
    void TearDown() override { mailtransport::setTimeLimits({}); }
};

TEST_P(RefusalTest, RefusedWithoutConnecting) {
    // A mail that did reach this server would fail as well, by running into a time limit. The
    // false result alone therefore proves little; the refused flag and the empty log tell a
    // refusal from a timeout.
    const auto peer = SmtpPeer::fault(QStringLiteral("silent"));
    ASSERT_TRUE(peer->started());
    EXPECT_FALSE(send(peer->server(), GetParam().mail));
    EXPECT_TRUE(mailtransport::lastSend().refused);
    EXPECT_EQ(peer->heard(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        Refusal{"BlankInRecipient", with([](Mail& m) { m.to = "a b@example.net"; })},
        Refusal{"AngleBracket", with([](Mail& m) { m.to = "a@example.net>"; })},
        Refusal{"NoAt", with([](Mail& m) { m.to = "example.net"; })},
        Refusal{"TwoAts", with([](Mail& m) { m.to = "a@b@example.net"; })},
        Refusal{"EmptyLocalPart", with([](Mail& m) { m.to = "@example.net"; })},
        Refusal{"ControlCharacter", with([](Mail& m) { m.to = "a\x01@example.net"; })},
        Refusal{"SmuggledRcpt",
                with([](Mail& m) { m.to = "a@example.net>\r\nRCPT TO:<b@example.net"; })},
        Refusal{"NonAscii", with([](Mail& m) { m.to = QStringLiteral("あ@example.net"); })},
        Refusal{"EmptyListEntry", with([](Mail& m) { m.to = "a@example.net;"; })},
        Refusal{"BadSender", with([](Mail& m) { m.from = "me@@example.jp"; })},
        Refusal{"SenderWithBlank", with([](Mail& m) { m.from = "me @example.jp"; })},
        Refusal{"NameWithLoneLf", with([](Mail& m) { m.name = "k\nBcc: x@example.net"; })},
        Refusal{"NameWithLoneCr", with([](Mail& m) { m.name = "n\rBcc: x@example.net"; })},
        Refusal{"NameWithLineBreak", with([](Mail& m) { m.name = "a\r\nBcc: x@y.z"; })},
        Refusal{"BadFromAddress", with([](Mail& m) { m.from = "a<b@c"; })},
        Refusal{"NulInName", with([](Mail& m) { m.name = QStringLiteral("a") + QChar(u'\0'); })},
        Refusal{"NulInSubject",
                with([](Mail& m) { m.subject = QStringLiteral("s") + QChar(u'\0') + "t"; })},
        Refusal{"NulInBody", with([](Mail& m) { m.body = QString(QChar(u'\0')); })}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
