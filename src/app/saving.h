// Saving a file whole, and telling the user when that fails.
#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file atomically; on failure the old file stays and an error box names the file.
bool saveOrReport(const QString& path, const QByteArray& content);

// The error box's text for a file that could not be saved.
QString saveFailureMessage(const QString& path);
