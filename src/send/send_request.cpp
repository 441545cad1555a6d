// The send request's checks, in their order.
#include "send/send_request.h"

#include "send/mail_address.h"

#include <QStringList>

std::optional<QString> sendRequestRefusal(const OutgoingMail& mail) {
    const QString& recipients = mail.recipients;
    if (recipients.isEmpty()) return QStringLiteral("送信先のメールアドレスが指定されていません。");
    if (recipients.contains(u' ') || recipients.contains(u','))
        return QStringLiteral("送信先のメールアドレスの指定が適切ではありません。");
    if (mail.senderAddress.isEmpty() || mail.server.isEmpty() || mail.senderName.isEmpty())
        return QStringLiteral("メールの設定をしてください。");
    // No field of a mail may hold a NUL: a server or a program on the way could cut it there.
    const std::pair<const QString*, const char*> fields[] = {
        {&mail.recipients, "送信先のメールアドレス"},
        {&mail.subject, "件名"},
        {&mail.body, "本文"},
        {&mail.server, "SMTPサーバ"},
        {&mail.senderAddress, "あなたのメールアドレス"},
        {&mail.senderName, "あなたの名前"},
    };
    for (const auto& [value, name] : fields)
        if (value->contains(QChar(u'\0')))
            return QStringLiteral("%1に使えない文字 (NUL) が含まれています。")
                .arg(QString::fromUtf8(name));
    for (const QString& address : recipients.split(u';'))
        if (!mailaddr::addressWithinLimits(address))
            return QStringLiteral("送信先のメールアドレスが長すぎます。");
    if (!mailaddr::addressWithinLimits(mail.senderAddress.trimmed()))
        return QStringLiteral("あなたのメールアドレスが長すぎます。");
    return std::nullopt;
}
