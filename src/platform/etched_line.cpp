// The etched separator lines.
#include "platform/etched_line.h"

#include "platform/twips.h"

#include <QPainter>

EtchedLine::EtchedLine(Tone tone, QWidget* parent)
    : QWidget(parent)
    , tone_(tone) {
    // Clicks go through to whatever lies beneath the line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void EtchedLine::setTwips(int x1, int y, int x2) {
    // The width is converted from the difference in twips and kept to at least one pixel, so a
    // very short line still shows.
    setGeometry(twips::toPixels(x1), twips::toPixels(y), qMax(1, twips::toPixels(x2 - x1)), 1);
}

void EtchedLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(tone_ == Shadow ? QPalette::Dark : QPalette::Light));
}
