// The send request's checks, in their order.
#include "app/send_request.h"

#include <QStringList>

bool addressWithinLimits(QStringView address) {
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0) return address.size() <= maxAddressLocalPart;
    return at <= maxAddressLocalPart && address.size() - at - 1 <= maxAddressDomain;
}

// The first failing check decides the message: with both the recipient and the settings empty, the
// recipient is named.
std::optional<QString> sendRequestRefusal(const QString& recipient, const AppState& state,
                                          const QString& subject, const QString& body) {
    if (recipient.isEmpty()) return QStringLiteral("送信先のメールアドレスが指定されていません。");
    // A ";" passes because it separates recipients; with spaces refused here, the pieces split
    // below need no trimming.
    if (recipient.contains(u' ') || recipient.contains(u','))
        return QStringLiteral("送信先のメールアドレスの指定が適切ではありません。");
    if (state.mailAddress.isEmpty() || state.smtpServer.isEmpty() || state.senderName.isEmpty())
        return QStringLiteral("メールの設定をしてください。");
    // The values travel as C strings: a NUL would silently cut off everything after it.
    const std::pair<const QString*, const char*> fields[] = {
        {&recipient, "送信先のメールアドレス"},
        {&subject, "件名"},
        {&body, "本文"},
        {&state.smtpServer, "SMTPサーバ"},
        {&state.mailAddress, "あなたのメールアドレス"},
        {&state.senderName, "あなたの名前"},
    };
    for (const auto& [value, name] : fields)
        if (value->contains(QChar(u'\0')))
            return QStringLiteral("%1に使えない文字 (NUL) が含まれています。")
                .arg(QString::fromUtf8(name));
    // Each recipient is measured on its own, so a long list of short addresses passes.
    for (const QString& address : recipient.split(u';'))
        if (!addressWithinLimits(address))
            return QStringLiteral("送信先のメールアドレスが長すぎます。");
    // Blanks around the stored address are allowed, so they must not count towards its limits.
    if (!addressWithinLimits(state.mailAddress.trimmed()))
        return QStringLiteral("あなたのメールアドレスが長すぎます。");
    return std::nullopt;
}
