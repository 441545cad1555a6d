// Conversions between twips and logical pixels.
#include "platform/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace twips {

// Rounds to the nearest pixel, halves away from zero: 22 twips give 1, 23 give 2.
int toPixels(double value) {
    return static_cast<int>(std::lround(value / perPixel));
}
// Adding 14 first makes the integer division round up: 15 twips stay 1 pixel, 16 become 30 / 15 =
// 2.
int toPixelsAtLeast(int value) {
    return (value + perPixel - 1) / perPixel;
}
int fromPixels(int pixels) {
    return pixels * perPixel;
}

QRect rect(int left, int top, int width, int height) {
    return {toPixels(left), toPixels(top), toPixels(width), toPixels(height)};
}

static QRect virtualDesktop() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the size falls back to 1024 by 768 pixels, 15360 by 11520 twips.
    return screen ? screen->virtualGeometry() : QRect(0, 0, 1024, 768);
}

int screenWidth() {
    return fromPixels(virtualDesktop().width());
}
int screenHeight() {
    return fromPixels(virtualDesktop().height());
}

} // namespace twips
