// A notification that takes no room and shows for a moment, so that screen readers speak it.
#include "platform/spoken_notice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// Orca speaks a notification when it starts to show; Qt 6.4 sends the name and description
// changes of a widget without their text, so a changed text would not be spoken.
QAccessibleInterface* accessibleNotice(const QString& key, QObject* object) {
    if (key == QLatin1String("SpokenNotice") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

} // namespace

SpokenNotice::SpokenNotice(const QString& text, QWidget* parent)
    : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleNotice);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setAccessibleName(text);
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    // Long enough to cover a key's auto-repeat and the pauses of someone trying again at once.
    quiet_.setInterval(2000);
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, &QWidget::hide);
}

void SpokenNotice::give() {
    quiet_.start();
    if (isHidden()) show();
}
