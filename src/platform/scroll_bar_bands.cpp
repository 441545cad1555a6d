// A proxy of the application's style that draws vertical scroll bars in bands.
#include "platform/scroll_bar_bands.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionSlider>

namespace scrollbarbands {
namespace {

// Below the 96 rows of device pixels from which the painter shares a fill out.
constexpr int bandDeviceRows = 90;

class BandedStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        const qreal ratio =
            painter && painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const int bandRows = qMax(1, int(bandDeviceRows / ratio));
        if (control != CC_ScrollBar || !bar || bar->orientation != Qt::Vertical || !painter ||
            bar->rect.height() <= bandRows)
            return QProxyStyle::drawComplexControl(control, option, painter, widget);
        // Each band is drawn on a layer of its own, since a style may set its own clip; laid
        // over what is beneath, the layers give the pixels drawing in place gives.
        const QRect whole = bar->rect;
        for (int top = whole.top(); top <= whole.bottom(); top += bandRows) {
            const int rows = qMin(bandRows, whole.bottom() + 1 - top);
            QImage band(QSize(whole.width(), rows) * ratio, QImage::Format_ARGB32_Premultiplied);
            band.setDevicePixelRatio(ratio);
            band.fill(Qt::transparent);
            {
                QPainter layer(&band);
                layer.setRenderHints(painter->renderHints());
                layer.setFont(painter->font());
                layer.translate(-whole.left(), -top);
                QProxyStyle::drawComplexControl(control, option, &layer, widget);
            }
            painter->drawImage(QPoint(whole.left(), top), band);
        }
    }
};

} // namespace

QStyle* banded(QStyle* base) {
    return new BandedStyle(base);
}

void install() {
    // Taken before any widget exists, so that nothing is polished twice.
    QApplication::setStyle(banded(QApplication::style()));
}

} // namespace scrollbarbands
