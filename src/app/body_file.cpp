// Reading and writing the body file's content.
#include "app/body_file.h"

#include "platform/codepage.h"

#include <QStringDecoder>

QString restoreBody(const QStringList& lines) {
    qsizetype first = 0;
    while (first < lines.size() && lines[first].isEmpty())
        ++first;
    QString body;
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (i > first) body += QLatin1String("\r\n");
        body += lines[i];
    }
    return body;
}

QString decodeBody(QByteArrayView bytes) {
    QString text = cp932::decode(bytes);
    if (!text.contains(QChar(0xFFFD))) return text;
    // A body written by an editor of this desktop is UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString fromUtf8 = utf8.decode(bytes);
    return utf8.hasError() ? text : fromUtf8;
}

QByteArray bodyFileContent(const QString& body) {
    QByteArray bytes = cp932::encode(body);
    bytes.append("\r\n");
    return bytes;
}
