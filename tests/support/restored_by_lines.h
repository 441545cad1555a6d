// The body restore's rule, line by line, for tests and the fuzz target to hold the one-pass
// restore to.
#pragma once

#include "platform/text_file.h"

#include <QString>
#include <QStringList>

// The file's lines without the leading empty ones, joined with CR LF.
inline QString restoredByLines(const QString& text) {
    const QStringList lines = textfile::splitLines(text);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].isEmpty())
        ++first;
    return lines.mid(first).join(QLatin1String("\r\n"));
}
