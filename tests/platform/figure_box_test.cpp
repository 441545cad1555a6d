// The figure box: every figure whole inside its border, drawn in the figure's colour on its own
// background, the border in the window's line colour; read by screen readers with its changes.
#include "platform/figure_box.h"

#include "platform/fonts.h"
#include "platform/twips.h"

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The box as the main window has it: 780 x 315 twips, 12 point bold, red on a light face.
struct Counter {
    QWidget window;
    FigureBox* box = new FigureBox(QStringLiteral("0"), &window);
    Counter() {
        box->setGeometry(twips::rect(0, 0, 780, 315));
        box->setDesignFont(fonts::japanese(12, true));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setAutoFillBackground(true);
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        palette.setColor(QPalette::Window, QColor(240, 240, 240));
        box->setPalette(palette);
    }
};

// The columns and rows that hold red pixels: where the figure's ink lies.
QRect redInk(const QImage& image) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 160 && c.green() < 120 && c.blue() < 120) ink |= QRect(x, y, 1, 1);
        }
    return ink;
}

TEST(FigureBox, EveryFigureIsWholeInsideTheBorderOfAnUnchangedBox) {
    Counter counter;
    const QRect geometry = counter.box->geometry();
    // Up to a body of gigabytes; 10000 and up once lost their first digit.
    for (const char* figure : {"0", "500", "9999", "10000", "32766", "1300000", "2147483647"}) {
        counter.box->setFigure(QString::fromLatin1(figure));
        EXPECT_EQ(counter.box->geometry(), geometry) << figure;
        const QImage image = counter.box->grab().toImage();
        const QRect ink = redInk(image);
        const QRect inside = QRect(QPoint(0, 0), image.size()).adjusted(1, 1, -1, -1);
        ASSERT_FALSE(ink.isEmpty()) << figure;
        // The figure stands against the right of the room inside the border; a figure too long
        // for it would be clipped at the left edge of that room.
        EXPECT_TRUE(inside.contains(ink) && ink.left() > inside.left())
            << figure << ": ink " << ink.x() << ".." << ink.right() << " in 0.."
            << image.width() - 1;
        // Each digit takes its share: a figure twice as long is drawn about twice as wide.
        EXPECT_GT(ink.width(), int(std::strlen(figure)) * 3) << figure;
        // The border is a line of the window's text colour, not of the figure's red.
        EXPECT_EQ(image.pixelColor(0, image.height() / 2),
                  counter.window.palette().color(QPalette::WindowText))
            << figure;
    }
    counter.box->setFigure(QStringLiteral("12"));
    EXPECT_EQ(counter.box->font().pointSizeF(), 12.0) << "a short figure gets the design size";
}

TEST(FigureBox, FiguresOfOneLengthKeepOneSizeFromKeyToKey) {
    Counter counter;
    counter.box->setFigure(QStringLiteral("1048399"));
    const qreal size = counter.box->font().pointSizeF();
    EXPECT_LT(size, 12.0);
    for (const char* figure : {"1048400", "1111111", "8888888", "1048399"}) {
        counter.box->setFigure(QString::fromLatin1(figure));
        EXPECT_EQ(counter.box->font().pointSizeF(), size) << figure;
    }
    counter.box->setFigure(QStringLiteral("10484000"));
    EXPECT_LT(counter.box->font().pointSizeF(), size) << "a longer figure gets a smaller size";
}

TEST(FigureBox, DrawsTheFigureWhereAndAsALabelDrawsIt) {
    // The box draws digits from its own table of glyphs; a label lays the same text out itself.
    // The counter's alignment first, then the others a box may be given.
    const Qt::Alignment alignments[] = {Qt::AlignRight | Qt::AlignVCenter,
                                        Qt::AlignLeft | Qt::AlignTop,
                                        Qt::AlignHCenter | Qt::AlignBottom};
    for (const Qt::Alignment alignment : alignments)
        for (const char* figure : {"0", "7", "318", "6000", "32766", "1300000", "2147483647"}) {
            Counter counter;
            counter.box->setAlignment(alignment);
            counter.box->setFigure(QString::fromLatin1(figure));
            QLabel label(counter.box->text(), &counter.window);
            label.setGeometry(counter.box->geometry());
            label.setContentsMargins(1, 1, 1, 1);
            label.setFont(counter.box->font());
            label.setAlignment(alignment);
            label.setAutoFillBackground(true);
            label.setPalette(counter.box->palette());
            const QImage drawn = counter.box->grab().toImage();
            const QImage expected = label.grab().toImage();
            const QRect ink = redInk(drawn);
            const QRect labelInk = redInk(expected);
            ASSERT_FALSE(labelInk.isEmpty()) << figure;
            EXPECT_LE((ink.topLeft() - labelInk.topLeft()).manhattanLength(), 1)
                << figure << " aligned " << int(alignment);
            EXPECT_LE((ink.bottomRight() - labelInk.bottomRight()).manhattanLength(), 1)
                << figure << " aligned " << int(alignment);
            // Glyph for glyph: about as many red pixels, not another font or weight.
            auto redPixels = [](const QImage& image) {
                int n = 0;
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        n += image.pixelColor(x, y).red() > 160 &&
                             image.pixelColor(x, y).green() < 120;
                return n;
            };
            EXPECT_NEAR(redPixels(drawn), redPixels(expected), redPixels(expected) / 10) << figure;
        }
}

TEST(FigureBox, ScreenReadersReadTheFigureAsTextUnderTheBoxName) {
    Counter counter;
    counter.box->setAccessibleName(QStringLiteral("現在のバイト数"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(counter.box);
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->textInterface(), nullptr);
    counter.box->setFigure(QStringLiteral("120"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("現在のバイト数"));
    QAccessibleTextInterface* text = accessible->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("120"));

    // Flat review reads only text it can place: each digit where it is drawn, left to right.
    const QRect ink =
        redInk(counter.box->grab().toImage()).translated(counter.box->mapToGlobal(QPoint(0, 0)));
    QRect digits;
    for (int i = 0; i < 3; ++i) {
        const QRect digit = text->characterRect(i);
        EXPECT_FALSE(digit.isEmpty()) << i;
        EXPECT_TRUE(digits.isEmpty() || digit.left() >= digits.right()) << i;
        EXPECT_EQ(text->offsetAtPoint(digit.center()), i);
        digits |= digit;
    }
    EXPECT_TRUE(digits.adjusted(-2, -2, 2, 2).contains(ink))
        << "ink " << ink.x() << ".." << ink.right() << ", digits " << digits.x() << ".."
        << digits.right();
    EXPECT_GT(digits.width(), ink.width() - 4);
    EXPECT_EQ(text->characterRect(3), QRect());
}

} // namespace
