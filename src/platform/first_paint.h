// Work that waits until a window's first frame is on the screen.
#pragma once

#include <functional>

class QObject;
class QWidget;

namespace firstpaint {

// Runs action on the turn of the event loop after watched is first painted (any widget of the
// application when watched is null). Nothing runs when context goes first. Used for what the
// first frame does not show, so that it does not delay or swell that frame.
void afterFirstPaint(QObject* watched, QObject* context, std::function<void()> action);

// Draws a window just shown once off the screen while the window manager frames it, so that its
// first frame finds its glyphs rasterised and the style's pieces made. Those paints are not its
// first. Nothing is done for a window already on the screen.
void drawAhead(QWidget* window);

} // namespace firstpaint
