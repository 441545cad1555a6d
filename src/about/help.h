// Help: the guide beside the executable, opened in the desktop's text editor.
#pragma once

#include <QString>

namespace help {

// The guide's full path, built anew each time.
QString filePath();

// Opens the guide, or says it is missing. Looks for the file again on every call.
void open();

} // namespace help
