// Reading, replacing and appending the program's text files, and the choice of their encoding.
#include "platform/text_file.h"

#include "platform/codepage.h"

#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace textfile {
namespace {

constexpr QByteArrayView utf8Mark("\xEF\xBB\xBF");

// A descriptor opened with O_NONBLOCK, so that a FIFO without a writer (or, for writing, without a
// reader) does not hold the open; a regular file ignores the flag.
int openNonBlocking(const QString& path, int flags) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool isRegular(int fd, struct stat* st) {
    return ::fstat(fd, st) == 0 && S_ISREG(st->st_mode);
}

// Hands a regular file's descriptor to file, which closes it.
bool adopt(QFile& file, int fd, QIODevice::OpenMode mode) {
    // Reads and writes of a regular file never wait anyway; the flag is dropped all the same.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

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
        return cp932::decode(bytes, valid);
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

Opened openForReading(QFile& file, const QString& path, qint64 maxSize) {
    // A socket file fails here (ENXIO); a FIFO opens at once and shows at the fstat.
    const int fd = openNonBlocking(path, O_RDONLY | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? Opened::Missing : Opened::Unreadable;
    struct stat st = {};
    if (!isRegular(fd, &st)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    if (maxSize != anySize && st.st_size > maxSize) {
        ::close(fd);
        return Opened::TooLarge;
    }
    return adopt(file, fd, QIODevice::ReadOnly | QIODevice::Unbuffered) ? Opened::Regular
                                                                        : Opened::Unreadable;
}

std::optional<QByteArray> readBytes(const QString& path, qint64 maxSize, Opened* how) {
    QFile file;
    Opened opened = openForReading(file, path, maxSize);
    std::optional<QByteArray> bytes;
    if (opened == Opened::Regular) {
        bytes = file.readAll();
        // A file that grew past the bound while it was read is too large all the same.
        if (file.error() != QFileDevice::NoError) {
            bytes.reset();
            opened = Opened::Unreadable;
        } else if (maxSize != anySize && bytes->size() > maxSize) {
            bytes.reset();
            opened = Opened::TooLarge;
        }
    }
    if (how) *how = opened;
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
    // A FIFO without a reader fails the open (ENXIO); one with a reader fails the check.
    const int fd = openNonBlocking(path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st = {};
    if (!isRegular(fd, &st)) {
        ::close(fd);
        return false;
    }
    QFile file;
    if (!adopt(file, fd, QIODevice::WriteOnly | QIODevice::Append)) return false;
    const bool written = file.write(content) == content.size();
    return file.flush() && written;
}

} // namespace textfile
