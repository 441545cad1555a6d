// The message as it goes on the wire: header fields, charset choice per field, the body.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace mime {

// The six code page 932 characters that have a JIS twin, turned into their JIS forms.
QString jisForms(QString text);

// Strict ISO-2022-JP (ASCII and JIS X 0208, back in ASCII at the end); nothing when any
// character has no place there.
std::optional<QByteArray> toIso2022Jp(QStringView text);

enum class Charset { Iso2022Jp, Utf8 };
Charset charsetFor(QStringView text);

// A header field folded into lines of at most 76 characters, CR LF between them and none at the
// end. Text that is not plain ASCII becomes RFC 2047 B-encoded words, each one decodable alone.
QByteArray unstructuredField(const QByteArray& name, const QString& value);
QByteArray mailboxField(const QByteArray& name, const QString& displayName, const QString& address);
QByteArray addressListField(const QByteArray& name, const QStringList& addresses);

// "Tue, 22 Dec 2026 01:37:21 +0900", in the time's own offset.
QByteArray dateValue(const QDateTime& time);

struct Body {
    Charset charset;
    QByteArray transferEncoding; // "7bit" or "base64"
    QByteArray bytes;            // every line ended by CR LF
};
Body encodeBody(const QString& text);

struct Message {
    QDateTime date;
    QString fromName;
    QString fromAddress;
    QString replyTo; // left out when empty
    QStringList to;
    QString subject;
    QString body;
    QString mailer;    // left out when empty
    QString messageId; // without the angle brackets
};

QByteArray compose(const Message& message);

// A new Message-ID: unique, with the sender's domain after the "@".
QString newMessageId(const QString& senderDomain, const QDateTime& now);

} // namespace mime
