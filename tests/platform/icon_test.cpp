// The program's icon: every rendered size is the icon, crisp, and the windows get the size asked.
#include "platform/icon.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

const int renderedSizes[] = {16, 24, 32, 48, 64, 128, 256, 512};

QImage rendered(int size) {
    return QImage(QStringLiteral(KORINTO_ICON_DIR "/korinto-%1.png").arg(size));
}

QImage onGrey(const QImage& icon) {
    QImage canvas(icon.size(), QImage::Format_RGB32);
    canvas.fill(QColor(128, 128, 128));
    QPainter(&canvas).drawImage(0, 0, icon);
    return canvas;
}

// The drawing's own colours: those that cover at least 1/200 of the largest rendering.
QList<QRgb> paletteOf(const QImage& icon) {
    const QImage image = onGrey(icon);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QList<QRgb> palette;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() * 200 >= image.width() * image.height()) palette.append(it.key());
    return palette;
}

// A crisp icon is made of its drawing's colours; a blurred one smears each edge into colours in
// between. The share of pixels that are none of the palette's colours.
double strayShare(const QImage& icon, const QList<QRgb>& palette) {
    const QImage image = onGrey(icon);
    int stray = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            stray += std::none_of(palette.cbegin(), palette.cend(), [c](QRgb p) {
                return std::max({std::abs(qRed(c) - qRed(p)), std::abs(qGreen(c) - qGreen(p)),
                                 std::abs(qBlue(c) - qBlue(p))}) <= 24;
            });
        }
    return double(stray) / (image.width() * image.height());
}

// The share of pixels where one image is covered and the other is not.
double outlineDifference(const QImage& a, const QImage& b) {
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differ += (qAlpha(a.pixel(x, y)) >= 128) != (qAlpha(b.pixel(x, y)) >= 128);
    return double(differ) / (a.width() * a.height());
}

TEST(Icon, EverySizeIsTheHandsetAndCrisp) {
    const QImage largest = rendered(512);
    ASSERT_FALSE(largest.isNull());
    const QList<QRgb> palette = paletteOf(largest);
    for (int size : renderedSizes) {
        SCOPED_TRACE(size);
        const QImage icon = rendered(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(icon.size(), QSize(size, size));
        // The same figure as the large drawing, neither empty nor another shape...
        const QImage reference =
            largest.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(outlineDifference(icon, reference), 0.15);
        // ...with its rims and keys on whole pixels rather than smeared over two.
        EXPECT_LT(strayShare(icon, palette), 0.05);
    }
}

TEST(Icon, TheMeasureOfBlurTellsTheLargeDrawingShrunkFromTheSmallOnes) {
    // The small sizes have drawings of their own because the large one shrunk to them blurs;
    // the measure above must see that, or it would pass anything.
    const QImage largest = rendered(512);
    const QList<QRgb> palette = paletteOf(largest);
    for (int size : {16, 24, 48}) {
        SCOPED_TRACE(size);
        const QImage shrunk =
            largest.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(strayShare(shrunk, palette), 0.1);
    }
}

TEST(Icon, WindowsGetTheSizeTheyAskForAtTheirPixelRatio) {
    const QPixmap plain = appicon::pixmap(32);
    EXPECT_EQ(plain.size(), QSize(32, 32));
    EXPECT_EQ(plain.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
              rendered(32).convertToFormat(QImage::Format_ARGB32_Premultiplied));
    const QPixmap sharp = appicon::pixmap(32, 2.0);
    EXPECT_EQ(sharp.size(), QSize(64, 64));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(32, 32));
    EXPECT_FALSE(appicon::icon().availableSizes().isEmpty());
}

} // namespace
