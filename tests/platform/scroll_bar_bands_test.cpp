// Scroll bars drawn in bands: pixel for pixel what the style draws in one piece.
#include "platform/scroll_bar_bands.h"

#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

QImage drawn(QStyle* style, Qt::Orientation orientation, QSize size, int value) {
    QScrollBar bar(orientation);
    bar.setStyle(style);
    bar.resize(size);
    bar.setRange(0, 1000);
    bar.setPageStep(120);
    bar.setValue(value);
    return bar.grab().toImage();
}

TEST(ScrollBarBands, DrawEveryScrollBarAsTheStyleDoes) {
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    const std::unique_ptr<QStyle> banded(
        scrollbarbands::banded(QStyleFactory::create(QStringLiteral("Fusion"))));
    ASSERT_TRUE(plain && banded);
    // Shorter than a band, across band edges, the handle at either end and in a band's seam;
    // a horizontal bar is left to the style.
    const struct {
        Qt::Orientation orientation;
        QSize size;
        int value;
    } cases[] = {{Qt::Vertical, {15, 60}, 0},     {Qt::Vertical, {15, 145}, 0},
                 {Qt::Vertical, {15, 145}, 1000}, {Qt::Vertical, {17, 400}, 470},
                 {Qt::Vertical, {15, 1181}, 333}, {Qt::Horizontal, {600, 15}, 500}};
    for (const auto& c : cases) {
        const QImage expected = drawn(plain.get(), c.orientation, c.size, c.value);
        const QImage image = drawn(banded.get(), c.orientation, c.size, c.value);
        EXPECT_EQ(image, expected) << c.size.width() << "x" << c.size.height() << " at " << c.value;
    }
}

} // namespace
