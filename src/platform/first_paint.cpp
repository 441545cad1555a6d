// Waiting for a window's first frame, and drawing the window once ahead of it.
#include "platform/first_paint.h"

#include "platform/x11_connection.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace firstpaint {
namespace {

// Set while a window is drawn off the screen: those paints put nothing on it.
bool drawingAhead = false;

class PaintWatcher : public QObject {
public:
    PaintWatcher(QObject* watched, QObject* context, std::function<void()> action)
        : QObject(context)
        , watched_(watched)
        , action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_ && !drawingAhead) {
            // Painted now; on the screen once this event is done.
            done_ = true;
            if (watched_)
                watched_->removeEventFilter(this);
            else
                QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, parent(), std::move(action_));
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QObject> watched_;
    std::function<void()> action_;
    bool done_ = false;
};

} // namespace

void afterFirstPaint(QObject* watched, QObject* context, std::function<void()> action) {
    QObject* target = watched ? watched : QCoreApplication::instance();
    if (!target || !context) return action();
    target->installEventFilter(new PaintWatcher(watched, context, std::move(action)));
}

void drawAhead(QWidget* window) {
    const QWindow* handle = window->windowHandle();
    if (!window->isVisible() || !handle || handle->isExposed()) return;
    // The request to map the window goes out now, not when the event loop next waits: the window
    // manager frames it while this draws.
    if (xcb_connection_t* connection = x11::qtConnection()) xcb_flush(connection);
    const qreal ratio = window->devicePixelRatioF();
    QImage scratch((QSizeF(window->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    drawingAhead = true;
    window->render(&scratch);
    drawingAhead = false;
}

} // namespace firstpaint
