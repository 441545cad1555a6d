// Draws the icon: a handset with a letter on its screen.
#include "platform/icon.h"

#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>

namespace appicon {

namespace {

// Draws the icon into a square, on a 32-unit grid.
void draw(QPainter& p, const QRectF& square) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(square.topLeft());
    p.scale(square.width() / 32.0, square.height() / 32.0);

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
    p.restore();
}

// Paints at whatever size is asked for, when it is asked for.
class Engine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        const int side = qMin(rect.width(), rect.height());
        draw(*painter, QRectF(rect.x() + (rect.width() - side) / 2.0,
                              rect.y() + (rect.height() - side) / 2.0, side, side));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pm(size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(0, 0), size), mode, state);
        return pm;
    }
    QIconEngine* clone() const override { return new Engine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {32, 32}, {48, 48}, {256, 256}};
    }
};

} // namespace

QPixmap pixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    draw(p, QRectF(0, 0, size, size));
    return pm;
}

QIcon icon() {
    return QIcon(new Engine);
}

} // namespace appicon
