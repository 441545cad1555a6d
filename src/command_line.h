// What the command line asks for, and the requests that are answered without a window.
#pragma once

#include <QString>
#include <QStringList>

namespace commandline {

enum class Request { Windows, Help, Version, InstallDesktopEntry, Unknown };

// The first of the program's own options in the arguments (program name excluded); anything
// else is left to Qt, which takes its own options such as -platform or -session.
Request parse(const QStringList& arguments);

QString helpText();
QString versionText();

// The Qt platform the windows would open on, from -platform, QT_QPA_PLATFORM or the default.
QString chosenPlatform(const QStringList& arguments);
// Whether that platform has a display to open windows on.
bool displayAvailable(const QStringList& arguments);

// Answers a request other than Windows and returns the exit status.
int answer(Request request, int argc, char** argv);

} // namespace commandline
