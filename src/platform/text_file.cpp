// Reading, replacing and appending the program's code page 932 text files.
#include "platform/text_file.h"

#include "platform/codepage.h"

#include <QFile>
#include <QSaveFile>

namespace textfile {

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(text.mid(start));
    return lines;
}

QByteArray encodeLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out.append(cp932::encode(line));
        out.append("\r\n");
    }
    return out;
}

std::optional<QByteArray> readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

std::optional<QStringList> readLines(const QString& path) {
    const auto bytes = readBytes(path);
    if (!bytes) return std::nullopt;
    return splitLines(cp932::decode(*bytes));
}

bool replace(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    // The write may only fill the buffer: a disk that gives out shows at the flush, and
    // commit() would otherwise put the cut-short file in the old one's place.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool append(const QString& path, const QByteArray& content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool written = file.write(content) == content.size();
    return file.flush() && written;
}

} // namespace textfile
