// The send request's three checks, in their order.
#include "app/send_request.h"

std::optional<QString> sendRequestRefusal(const QString& recipient, const AppState& state) {
    if (recipient.isEmpty()) return QStringLiteral("送信先のメールアドレスが指定されていません。");
    if (recipient.contains(u' ') || recipient.contains(u','))
        return QStringLiteral("送信先のメールアドレスの指定が適切ではありません。");
    if (state.mailAddress.isEmpty() || state.smtpServer.isEmpty() || state.senderName.isEmpty())
        return QStringLiteral("メールの設定をしてください。");
    return std::nullopt;
}
