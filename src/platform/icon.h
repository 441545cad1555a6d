// The program's icon, drawn in code so every size is sharp.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace appicon {

QPixmap pixmap(int size);
QIcon icon();

} // namespace appicon
