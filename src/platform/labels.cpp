// Self-sizing labels.
#include "platform/labels.h"

#include "platform/twips.h"

#include <QLabel>

QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->move(twips::toPixels(left), twips::toPixels(top));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->adjustSize();
    return label;
}
