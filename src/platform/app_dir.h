// The folder where every file of the program lives: beside the executable when the program may
// write there, otherwise the user's own data folder.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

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

// What became of an attempt to take a folder for this run.
enum class Claim { Taken, HeldByRun, Unusable };

struct Choice {
    enum class Outcome {
        Chosen,      // this run holds `folder` and uses it
        HeldByRun,   // another run holds `folder`
        LockUnusable // the lock in `folder`, the last one left, cannot be taken
    };
    Outcome outcome = Outcome::Chosen;
    QString folder;
    // Both folders hold settings and the user has not yet been told that this one is used.
    bool announce = false;
};

// Decides the folder for this run and takes it with `claim`: the executable's when it can be
// written and its lock taken, unless the user's data folder holds settings written later;
// otherwise the user's data folder, created when missing and kept private. A data folder that
// holds none of the named files is seeded, once its lock is taken, with copies of those found
// beside the executable, so a read-only portable folder still starts with its files. When no
// folder can be written at all, the executable's folder is the one claimed.
Choice choose(const QStringList& seedFiles, const std::function<Claim(const QString&)>& claim);

// Points the program at another folder (tests); an empty path returns to the executable's.
void setOverride(const QString& folder);

} // namespace appdir
