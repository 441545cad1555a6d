// Reading, replacing and appending the program's text files, and the choice of their encoding.
#include "platform/text_file.h"

#include "platform/codepage.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace textfile {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

} // namespace

Encoding encodingFor(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) continue;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return Encoding::Utf8; // nothing outside the Basic Multilingual Plane has a form
        if (!QChar::isSurrogate(u) && !cp932::hasForm(u)) return Encoding::Utf8;
    }
    return Encoding::CodePage932;
}

QByteArrayView preamble(Encoding encoding) {
    return encoding == Encoding::Utf8 ? utf8Mark : QByteArrayView();
}

Encoding encodingOf(QByteArrayView fileBytes) {
    return fileBytes.startsWith(utf8Mark) ? Encoding::Utf8 : Encoding::CodePage932;
}

QByteArrayView withoutPreamble(QByteArrayView fileBytes) {
    return fileBytes.sliced(preamble(encodingOf(fileBytes)).size());
}

QByteArray encode(QStringView text, Encoding encoding) {
    // Qt writes a lone surrogate as "?" too.
    return encoding == Encoding::Utf8 ? text.toUtf8() : cp932::encode(text);
}

QString decode(QByteArrayView bytes, Encoding encoding, bool* valid) {
    if (encoding == Encoding::CodePage932) {
        QString text = cp932::decode(bytes);
        // No code page 932 character reads as U+FFFD.
        if (valid) *valid = !text.contains(QChar(0xFFFD));
        return text;
    }
    // The caller has taken the mark off: a U+FEFF that follows it is text.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(bytes);
    if (valid) *valid = !utf8.hasError();
    return text;
}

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
