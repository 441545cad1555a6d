// The folder where every file of the program lives: beside the executable when the program may
// write there, otherwise the user's own data folder.
#pragma once

#include <QString>
#include <QStringList>

namespace appdir {

// The folder, with "/" as separator and no trailing "/" except for the root itself.
QString path();

// The folder of the executable (the override, while one is set).
QString executableFolder();

// The user's own folder for the program's files: "korinto" in the desktop's data folder
// ($XDG_DATA_HOME, normally ~/.local/share).
QString userDataFolder();

// Whether the program can create and replace files in the folder.
bool canReplaceFilesIn(const QString& folder);

// Decides the folder for this run: the executable's when it can be written, otherwise the user's
// data folder, created when missing. A data folder created now is seeded with copies of the named
// files found beside the executable, so a read-only portable folder still starts with its files.
// False when no folder can be written at all; the executable's folder stays the folder then.
bool choose(const QStringList& seedFiles);

// Points the program at another folder (tests); an empty path returns to the executable's.
void setOverride(const QString& folder);

} // namespace appdir
