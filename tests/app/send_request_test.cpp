// The send request's checks and their order.
#include "app/send_request.h"

#include <gtest/gtest.h>

namespace {

const QString noRecipient = QStringLiteral("送信先のメールアドレスが指定されていません。");
const QString badRecipient = QStringLiteral("送信先のメールアドレスの指定が適切ではありません。");
const QString noSettings = QStringLiteral("メールの設定をしてください。");

// Fills every setting the check asks for, so a case that clears one field knows that field alone
// causes the refusal.
AppState configured() {
    AppState s;
    s.smtpServer = "smtp.example.jp";
    s.mailAddress = "me@example.jp";
    s.senderName = QStringLiteral("山田");
    return s;
}

// The cases with an empty state fix the order: "" gives noRecipient and "   " gives badRecipient
// although the settings are missing too, so both recipient checks come before the settings check.
// Blanks are not trimmed away first: a trailing ASCII space is refused, while a trailing U+3000
// passes.
TEST(SendRequest, ChecksRunInOrderAndTheFirstFailureSpeaks) {
    AppState empty;
    AppState noName = configured();
    noName.senderName.clear();
    AppState noServer = configured();
    noServer.smtpServer.clear();
    const struct {
        const char* recipient;
        AppState state;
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
        EXPECT_EQ(sendRequestRefusal(QString::fromUtf8(c.recipient), c.state), c.refusal)
            << "recipient: '" << c.recipient << "'";
}

} // namespace
