// Reading and writing the body file's content.
#include "app/body_file.h"

#include "platform/codepage.h"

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

QByteArray bodyFileContent(const QString& body) {
    QByteArray bytes = cp932::encode(body);
    bytes.append("\r\n");
    return bytes;
}
