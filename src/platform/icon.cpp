// Draws the icon: a handset with a letter on its screen.
#include "platform/icon.h"

#include <QPainter>
#include <QPainterPath>

namespace appicon {

QPixmap pixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);

    // Handset body.
    p.setPen(QPen(QColor(20, 40, 90), 1.2));
    p.setBrush(QColor(40, 90, 190));
    p.drawRoundedRect(QRectF(8, 2, 16, 28), 3, 3);
    // Screen.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(225, 240, 255));
    p.drawRect(QRectF(10.5, 5, 11, 11));
    // Letter on the screen.
    p.setPen(QPen(QColor(200, 40, 40), 1.0));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(11.5, 7.5, 9, 6));
    QPainterPath flap;
    flap.moveTo(11.5, 7.5);
    flap.lineTo(16, 11);
    flap.lineTo(20.5, 7.5);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    // Keys.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 230));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(11 + col * 3.7, 18.5 + row * 3.3, 2.6, 2.2));
    return pm;
}

QIcon icon() {
    static const QIcon cached = [] {
        QIcon i;
        for (int s : {16, 32, 48, 256}) i.addPixmap(pixmap(s));
        return i;
    }();
    return cached;
}

} // namespace appicon
