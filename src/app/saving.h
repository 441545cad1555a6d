// Reading the program's files and saving them whole, telling the user when either fails.
#pragma once

#include "platform/text_file.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The file's bytes, or nothing when it is missing or cannot be read. A file that exists but
// cannot be read, is no regular file or holds more than maxSize bytes is remembered:
// saveOrReport leaves it alone for the rest of the run.
std::optional<QByteArray> readKeptFile(const QString& path, qint64 maxSize = textfile::anySize);

// Remembers a file found unreadable by a reader of its own, as readKeptFile does.
void rememberUnreadable(const QString& path);

// Forgets them (a new run in tests).
void clearUnreadableFiles();

// Replaces the file atomically; on failure the old file stays and an error box names the file.
// A file that could not be read is not written: returns false and says nothing, since the user
// was told at start-up.
bool saveOrReport(const QString& path, const QByteArray& content);

// The error box's text for a file that could not be saved.
QString saveFailureMessage(const QString& path);

// The error box's text for a file that could not be read.
QString readFailureMessage(const QString& path);

// One error box for every file found unreadable that has not been reported yet.
void reportUnreadableFiles();
