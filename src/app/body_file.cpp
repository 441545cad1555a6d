// Reading and writing the body file's content.
#include "app/body_file.h"

#include "platform/text_file.h"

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
    using textfile::Encoding;
    if (textfile::encodingOf(bytes) == Encoding::Utf8)
        return textfile::decode(textfile::withoutPreamble(bytes), Encoding::Utf8);
    bool valid = true;
    QString text = textfile::decode(bytes, Encoding::CodePage932, &valid);
    if (valid) return text;
    // A body written by an editor of this desktop is UTF-8.
    QString fromUtf8 = textfile::decode(bytes, Encoding::Utf8, &valid);
    return valid ? fromUtf8 : text;
}

QByteArray bodyFileContent(const QString& body) {
    const textfile::Encoding encoding = textfile::encodingFor(body);
    QByteArray bytes = textfile::preamble(encoding).toByteArray();
    bytes.append(textfile::encode(body, encoding));
    bytes.append("\r\n");
    return bytes;
}
