// Self-sizing labels.
#include "platform/labels.h"

#include "platform/twips.h"

#include <QLabel>

namespace {
QLabel* placedLabel(const QString& caption, int left, int top, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->move(twips::toPixels(left), twips::toPixels(top));
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}
} // namespace

QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent) {
    QLabel* label = placedLabel(caption, left, top, parent);
    label->adjustSize();
    return label;
}

QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent,
                          const QFont& font) {
    QLabel* label = placedLabel(caption, left, top, parent);
    // Measuring in the parent's font first would shape the caption, and load its glyphs, for
    // nothing.
    label->setFont(font);
    label->adjustSize();
    return label;
}

void fitLabelBefore(QLabel* label, int x) {
    QFont font = label->font();
    // No closer than 85 %: further on, the characters would touch.
    for (int spacing = 99; label->geometry().right() >= x && spacing >= 85; --spacing) {
        font.setLetterSpacing(QFont::PercentageSpacing, spacing);
        label->setFont(font);
        label->adjustSize();
    }
}
