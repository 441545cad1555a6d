// Help: the guide beside the executable (or in a system install's data folder), opened in the
// desktop's text editor.
#pragma once

#include <QString>

namespace help {

// The guide's full path, built anew each time: beside the executable, else share/korinto.
QString filePath();

// Opens the guide, or says it is missing. Looks for the file again on every call.
void open();

} // namespace help
