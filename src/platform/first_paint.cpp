// Waiting for the first paint through an event filter that removes itself.
#include "platform/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace firstpaint {
namespace {

class PaintWatcher : public QObject {
public:
    PaintWatcher(QObject* watched, QObject* context, std::function<void()> action)
        : QObject(context)
        , watched_(watched)
        , action_(std::move(action)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !done_) {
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

} // namespace firstpaint
