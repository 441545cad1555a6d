// Push buttons as the windows are designed with them.
#include "platform/buttons.h"

#include <QPushButton>

QPushButton* makeButton(const QString& caption, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}
