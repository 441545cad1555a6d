// Push buttons as the windows are designed with them.
#include "platform/buttons.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

QPushButton* makeButton(const QString& caption, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    // A push button inside a QDialog starts out auto-default, so this has to be switched off
    // explicitly.
    button->setAutoDefault(false);
    return button;
}

bool pressFocusedButton(const QWidget& window, QKeyEvent& event) {
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    // Keypad Enter carries KeypadModifier, so that bit is masked out; Ctrl+Enter still returns
    // false, with the event untouched.
    if (!enter || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    auto* button = qobject_cast<QPushButton*>(window.focusWidget());
    // The cast gives null when nothing, or another kind of widget, has the focus.
    if (!button || !button->isEnabled() || !button->isVisible()) return false;
    button->click();
    event.accept();
    return true;
}
