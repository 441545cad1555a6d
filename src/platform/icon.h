// The program's icon, one for every window, from the PNG files built into the program.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace appicon {

// Every size built in; each file is read the first time a window asks for that size.
QIcon icon();
// The icon drawn size by size logical pixels, sharp on a screen of that pixel ratio.
QPixmap pixmap(int size, qreal devicePixelRatio = 1.0);

} // namespace appicon
