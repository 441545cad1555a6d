// The desktop's menu entry for a program in a folder of its own, escaped for any folder name.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace desktopentry {

// A value of type string: backslash, line breaks, tabs and a leading blank escaped.
QString escapeString(const QString& value);

// One argument of the Exec key: quoted, with the characters reserved inside quotes escaped and
// every "%" doubled, then escaped as a string value.
QString execArgument(const QString& argument);

// The Exec key's value that starts program.
QString execLine(const QString& program);

// Whether a file name (its bytes as the system gives them) can be written into an entry: the
// entry is UTF-8 text, and a string value holds no control character other than the tab and the
// line breaks that escapeString writes as escapes.
bool canCarry(QByteArrayView fileName);

// The entry that starts program (a full path) in its own folder, with iconPath as its icon.
QString entryFor(const QString& program, const QString& iconPath);

} // namespace desktopentry
