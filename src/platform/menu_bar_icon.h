// The menu bar's overflow icon, held back until the window's first frame is on the screen.
#pragma once

#include <functional>

class QMenuBar;

namespace menubaricon {

// Puts the application's style behind one that can hold the overflow icon back; every other
// call goes to the style Qt chose (the -style argument and QT_STYLE_OVERRIDE included).
void install();

// The menu bar that make builds, its overflow button still without its icon: the style reads
// that icon through every image-format plugin, and the button shows only when the menus do not
// fit. Without install() the icon comes at once.
QMenuBar* buildWithoutIcon(const std::function<QMenuBar*()>& make);

// Gives the overflow button of a bar built by buildWithoutIcon the style's icon.
void restore(QMenuBar& bar);

} // namespace menubaricon
