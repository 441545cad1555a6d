// The program's text files: code page 932, CR LF line ends, replaced atomically or appended to.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace textfile {

// Splits decoded text into lines: CR LF, a lone LF and a lone CR each end a line (files edited on
// this desktop end their lines with LF), and the end of the text ends a last line that has none.
QStringList splitLines(const QString& text);

// Every line followed by CR LF, in code page 932.
QByteArray encodeLines(const QStringList& lines);

// The lines of a file, or nothing when it does not exist or cannot be read.
std::optional<QStringList> readLines(const QString& path);

// The whole file, or nothing when it does not exist or cannot be read.
std::optional<QByteArray> readBytes(const QString& path);

// Replaces the file whole: afterwards it holds either its old content or the new one, never a
// part of either. Returns false, leaving the old file untouched, when the write fails.
bool replace(const QString& path, const QByteArray& content);

// Appends to the file, creating it when missing. Returns false when the write fails.
bool append(const QString& path, const QByteArray& content);

} // namespace textfile
