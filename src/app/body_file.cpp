// Reading and writing the body file's content.
#include "app/body_file.h"

#include "platform/text_file.h"

QString restoreBody(QStringView text) {
    // Leading empty lines go, however their ends are written.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == u'\r' || text[i] == u'\n'))
        ++i;
    // A line end becomes CR LF only when a line follows it; a lone CR or LF grows by one unit.
    qsizetype loneEnds = 0;
    for (qsizetype k = i; k < n; ++k)
        if ((text[k] == u'\r' && (k + 1 == n || text[k + 1] != u'\n')) ||
            (text[k] == u'\n' && text[k - 1] != u'\r'))
            ++loneEnds;
    QString body(n - i + loneEnds, Qt::Uninitialized);
    QChar* const first = body.data();
    QChar* o = first;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            *o++ = c;
            continue;
        }
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        if (i + 1 == n) break;
        *o++ = u'\r';
        *o++ = u'\n';
    }
    body.truncate(o - first);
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
