// Readable copies: a code page 932 text file as the desktop's editor expects it, in UTF-8.
#pragma once

#include <QString>
#include <optional>

namespace readablecopy {

// Writes a UTF-8 copy of the file, with line feeds, into a folder only this user can enter, and
// makes it read-only; the file itself is left as it is. A missing file gives an empty copy. When
// the copy cannot be made an error box says so, and the result is empty.
std::optional<QString> make(const QString& path);

// Removes every copy made, and their folder.
void removeAll();

// Removes the copies' folders that runs of this user left when they ended without removeAll (a
// crash, a kill): only folders of the copies' own name whose run is no longer alive.
void removeLeftovers();

} // namespace readablecopy
