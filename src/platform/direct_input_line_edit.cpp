// The single-line box with the input method off.
#include "platform/direct_input_line_edit.h"

#include <QInputMethodEvent>
#include <QMouseEvent>

DirectInputLineEdit::DirectInputLineEdit(QWidget* parent)
    : QLineEdit(parent) {
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhPreferLatin | Qt::ImhNoPredictiveText | Qt::ImhLatinOnly);
}

// Input methods ask the focused widget this before they engage; the other queries keep the line
// edit's answers.
QVariant DirectInputLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
    if (query == Qt::ImEnabled) return false;
    return QLineEdit::inputMethodQuery(query);
}

// QLineEdit's handler is not called, so neither preedit nor committed text is inserted.
void DirectInputLineEdit::inputMethodEvent(QInputMethodEvent* event) {
    event->ignore();
}

// The base class finishes with the release before clicked goes out. A press dragged out of the box
// and released there is no click.
void DirectInputLineEdit::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
