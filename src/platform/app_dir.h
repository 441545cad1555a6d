// The folder of the program's executable, where every file of the program lives.
#pragma once

#include <QString>

namespace appdir {

// The folder, with "/" as separator and no trailing "/" except for the root itself.
QString path();

// Points the program at another folder (tests); an empty path returns to the executable's.
void setOverride(const QString& folder);

} // namespace appdir
