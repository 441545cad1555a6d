// The send request's checks and their order.
#include "send/send_request.h"

#include <gtest/gtest.h>

namespace {

// Checks which text, if any, sendRequestRefusal gives for a mail before it is sent; an empty
// optional means that the mail may go. Both tests are tables: configured() supplies complete
// settings, a row spoils one or more of them, and to() adds the recipient, subject and body before
// the call. Rows with several faults at once fix the order of the checks, because only the first
// failure is returned.
const QString noRecipient = QStringLiteral("送信先のメールアドレスが指定されていません。");
const QString badRecipient = QStringLiteral("送信先のメールアドレスの指定が適切ではありません。");
const QString noSettings = QStringLiteral("メールの設定をしてください。");

// Everything the settings checks ask for, with the recipients left empty for to() to fill in.
OutgoingMail configured() {
    OutgoingMail m;
    m.server = "smtp.example.jp";
    m.senderAddress = "me@example.jp";
    m.senderName = QStringLiteral("山田");
    return m;
}

// Takes the mail by value, so a row's settings stay as they were and the changed copy is returned.
OutgoingMail to(const QString& recipients, OutgoingMail m, const QString& subject = QString(),
                const QString& body = QString()) {
    m.recipients = recipients;
    m.subject = subject;
    m.body = body;
    return m;
}

// Blanks as recipient with empty settings give the bad-recipient text, so the address is checked
// before the settings. A semicolon separates addresses while a comma is refused, and a trailing
// ASCII space is refused while the ideographic space U+3000 passes.
TEST(SendRequest, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    OutgoingMail empty;
    OutgoingMail noName = configured();
    noName.senderName.clear();
    OutgoingMail noServer = configured();
    noServer.server.clear();
    const struct {
        const char* recipient;
        OutgoingMail settings;
        std::optional<QString> refusal;
    } cases[] = {
        {"", empty, noRecipient},
        {"", configured(), noRecipient},
        {"   ", empty, badRecipient},
        {"to@example.jp ", configured(), badRecipient},
        {"a@example.jp,b@example.jp", configured(), badRecipient},
        {"a@example.jp;b@example.jp", configured(), std::nullopt},
        {"a@example.jp\u3000", configured(), std::nullopt},
        {"to@example.jp", noName, noSettings},
        {"to@example.jp", noServer, noSettings},
        {"to@example.jp", empty, noSettings},
        {"to@example.jp", configured(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sendRequestRefusal(to(QString::fromUtf8(c.recipient), c.settings)), c.refusal)
            << "recipient: '" << c.recipient << "'";
}

// After the three checks: a NUL anywhere, named by its field; addresses past RFC 5321's limits.
TEST(SendRequest, NulsAndOverlongAddressesAreRefusedByName) {
    // Built from a QChar, because a plain C string literal would end at the NUL and give an empty
    // string.
    const QString nul(QChar(u'\0'));
    // Both parts sit exactly on their limits: 64 characters, and 252 + 3 = 255. One more letter in
    // front gives the 65 and 256 of the refused rows.
    const QString local64 = QString(64, u'a'), domain255 = QString(252, u'b') + ".jp";
    const auto nulIn = [](const char* field) {
        return QStringLiteral("%1に使えない文字 (NUL) が含まれています。")
            .arg(QString::fromUtf8(field));
    };
    // Takes a plain function pointer, which a lambda without captures converts to, and applies it
    // to a fresh configured() mail.
    const auto with = [](void (*change)(OutgoingMail&)) {
        OutgoingMail s = configured();
        change(s);
        return s;
    };
    const struct {
        const char* label;
        QString recipient, subject, body;
        OutgoingMail settings;
        std::optional<QString> refusal;
    } cases[] = {
        {"nul in recipient", "a@example.jp" + nul + "x", "", "", configured(),
         nulIn("送信先のメールアドレス")},
        {"nul in subject", "a@example.jp", "s" + nul + "t", "", configured(), nulIn("件名")},
        {"nul in body", "a@example.jp", "", nul, configured(), nulIn("本文")},
        {"nul in server", "a@example.jp", "", "",
         with([](OutgoingMail& s) { s.server += QChar(u'\0'); }), nulIn("SMTPサーバ")},
        {"nul in own address", "a@example.jp", "", "",
         with([](OutgoingMail& s) { s.senderAddress.prepend(QChar(u'\0')); }),
         nulIn("あなたのメールアドレス")},
        {"nul in name", "a@example.jp", "", "",
         with([](OutgoingMail& s) { s.senderName += QChar(u'\0'); }), nulIn("あなたの名前")},
        {"longest addresses pass", local64 + "@" + domain255, "", "", configured(), std::nullopt},
        {"local part of 65", "a" + local64 + "@example.jp", "", "", configured(),
         QStringLiteral("送信先のメールアドレスが長すぎます。")},
        {"second recipient's domain of 256", "a@example.jp;b@b" + domain255, "", "", configured(),
         QStringLiteral("送信先のメールアドレスが長すぎます。")},
        {"own address too long", "a@example.jp", "", "",
         with([](OutgoingMail& s) { s.senderAddress = QString(65, u'm') + "@example.jp"; }),
         QStringLiteral("あなたのメールアドレスが長すぎます。")},
        {"blanks around the own address do not count", "a@example.jp", "", "",
         with([](OutgoingMail& s) { s.senderAddress = " " + QString(64, u'm') + "@example.jp "; }),
         std::nullopt},
    };
    // The overlong second recipient shows that the check goes past the first address. The own
    // address with blanks around it passes because its local part is 64 without them.
    for (const auto& c : cases)
        EXPECT_EQ(sendRequestRefusal(to(c.recipient, c.settings, c.subject, c.body)), c.refusal)
            << c.label;
}

} // namespace
