// The program's text files: code page 932 or marked UTF-8, CR LF line ends, replaced atomically
// or appended to.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace textfile {

// The program's own files are code page 932, as they have always been; one that must keep a
// character code page 932 cannot write is UTF-8 after a byte-order mark instead.
enum class Encoding { CodePage932, Utf8 };

// The encoding that keeps every character of text: UTF-8 when one of them has no code page 932
// form. A lone surrogate, which neither can write, asks for nothing.
Encoding encodingFor(QStringView text);

// The bytes a file in the encoding starts with: the byte-order mark for UTF-8, none otherwise.
QByteArrayView preamble(Encoding encoding);

// The encoding of a file's bytes by their start: UTF-8 when they start with the byte-order mark.
Encoding encodingOf(QByteArrayView fileBytes);

// The file's bytes after its preamble.
QByteArrayView withoutPreamble(QByteArrayView fileBytes);

// Text in the encoding, without the preamble; what cannot be written becomes "?".
QByteArray encode(QStringView text, Encoding encoding);

// Bytes in the encoding, without the preamble. What does not decode becomes U+FFFD and the rest
// reads; valid, when given, tells whether everything decoded.
QString decode(QByteArrayView bytes, Encoding encoding, bool* valid = nullptr);

// Splits decoded text into lines: CR LF, a lone LF and a lone CR each end a line (files edited on
// this desktop end their lines with LF), and the end of the text ends a last line that has none.
QStringList splitLines(const QString& text);

// Every line followed by CR LF, in code page 932.
QByteArray encodeLines(const QStringList& lines);

// How opening a program file for reading went. Anything but a regular file (a FIFO, a folder, a
// socket, a device, also behind a symbolic link) is NotRegular: reading it could wait for ever or
// never end, and saving over it would throw away what it is.
enum class Opened { Regular, Missing, Unreadable, NotRegular, TooLarge };

// No bound on a file's size.
inline constexpr qint64 anySize = -1;

// Opens the file for reading without waiting on it, and keeps it open in file only when it is a
// regular file of at most maxSize bytes (anySize: any).
Opened openForReading(QFile& file, const QString& path, qint64 maxSize = anySize);

// The lines of a file, or nothing when it does not exist or cannot be read.
std::optional<QStringList> readLines(const QString& path);

// The whole file, or nothing when it does not exist, cannot be read, is no regular file or is
// larger than maxSize; how, when given, says which.
std::optional<QByteArray> readBytes(const QString& path, qint64 maxSize = anySize,
                                    Opened* how = nullptr);

// Replaces the file whole: afterwards it holds either its old content or the new one, never a
// part of either. Returns false, leaving the old file untouched, when the write fails.
bool replace(const QString& path, const QByteArray& content);

// Appends to the file, creating it when missing. Returns false when the write fails or the file
// is no regular file (a FIFO is never waited on).
bool append(const QString& path, const QByteArray& content);

} // namespace textfile
