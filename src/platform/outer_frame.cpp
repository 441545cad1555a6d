// Outer-frame geometry of top-level windows.
#include "platform/outer_frame.h"

#include "platform/twips.h"

#include <QWidget>

namespace outerframe {

QSize extra(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {frame.width() - inner.width(), frame.height() - inner.height()};
}

int left(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().x());
}
int top(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().y());
}
int width(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().width());
}
int height(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().height());
}

void move(QWidget& window, int leftTwips, int topTwips) {
    window.move(twips::toPixels(leftTwips), twips::toPixels(topTwips));
}

void setWidth(QWidget& window, int value) {
    window.resize(qMax(0, twips::toPixels(value) - extra(window).width()), window.height());
}

void setHeight(QWidget& window, int value) {
    window.resize(window.width(), qMax(0, twips::toPixels(value) - extra(window).height()));
}

bool FramingWatch::justFramed(const QWidget& window, QEvent::Type type) {
    const bool mayBeFramed = type == QEvent::Show || type == QEvent::Move ||
                             type == QEvent::Resize || type == QEvent::Paint ||
                             type == QEvent::UpdateRequest;
    // The type first: after any other event the window may be gone (a deferred delete).
    if (!mayBeFramed || framed_ || !window.isVisible() || extra(window).isNull()) return false;
    framed_ = true;
    return true;
}

} // namespace outerframe
