// A top-level window's outer frame, the window system's border included, measured in twips.
#pragma once

#include <QEvent>
#include <QSize>

#include <optional>

class QWidget;

namespace outerframe {

// Extra width and height of the frame around the window, in pixels (0 before the window system
// has framed it).
QSize extra(const QWidget& window);

int left(const QWidget& window);
int top(const QWidget& window);
int width(const QWidget& window);
int height(const QWidget& window);

// Asks the window manager, before the window is first shown, what frame it will put around it
// (where the window system lets a program ask; elsewhere nothing happens). The answer comes on
// its own time: see extraNamedAhead.
void askFrameAhead(QWidget& window);
// The extra width and height of the frame the window manager said it will give, once it has said
// so; never waits for the answer.
std::optional<QSize> extraNamedAhead(const QWidget& window);

// Moves the frame's top-left corner.
void move(QWidget& window, int left, int top);
// Sizes the window so that its frame has the given outer width or height.
void setWidth(QWidget& window, int width);
void setHeight(QWidget& window, int height);

// Tells, once, when a shown window has been framed: a window manager may frame a window after it
// is shown and send no move or resize for it, so every event that may follow the framing is
// looked at, the first paint included.
class FramingWatch {
public:
    // Call after the window has handled the event.
    bool justFramed(const QWidget& window, QEvent::Type type);
    bool framed() const { return framed_; }

private:
    bool framed_ = false;
};

} // namespace outerframe
