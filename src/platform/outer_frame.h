// A top-level window's outer frame, the window system's border included, measured in twips.
#pragma once

#include <QEvent>
#include <QSize>

#include <cstdint>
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

// What frame the window manager will put around a top-level window, asked before any is shown
// (on X11, of a window of its own that is never mapped; elsewhere there is no answer). The answer
// comes in its own time, and the frame a window then gets may still differ.
class FrameAhead {
public:
    FrameAhead();
    ~FrameAhead();
    FrameAhead(const FrameAhead&) = delete;
    FrameAhead& operator=(const FrameAhead&) = delete;

    // The extra width and height of that frame, in the given window's pixels, once the window
    // manager has answered; never waits for the answer.
    std::optional<QSize> extra(const QWidget& window) const;

private:
    std::uint32_t probe_ = 0;
    std::uint32_t extentsAtom_ = 0;
};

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
