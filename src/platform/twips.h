// Twips (1/1440 inch) and the logical pixels Qt lays out in: 15 twips a pixel at 96 dpi.
#pragma once

#include <QRect>

namespace twips {

constexpr int perPixel = 15;

int toPixels(double twips);
// The fewest pixels that cover the given twips (for minimum sizes).
int toPixelsAtLeast(int twips);
int fromPixels(int pixels);
QRect rect(int left, int top, int width, int height);

// The whole virtual desktop, in twips.
int screenWidth();
int screenHeight();

} // namespace twips
