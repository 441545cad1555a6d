// The colours the windows were designed on, for the texts whose colour the design fixes.
#pragma once

#include <QColor>

namespace designcolours {

// The face of the windows and buttons: a text in a fixed colour stands on it whatever the palette,
// so that it stays readable under a dark one.
inline QColor face() {
    return QColor(240, 240, 240);
}

} // namespace designcolours
