// FigureBox: a figure in a box of fixed place and size, whole at any length, and read by screen
// readers as text that announces its changes.
#pragma once

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QRawFont>
#include <QRectF>

#include <array>
#include <optional>

class FigureBox : public QLabel {
    Q_OBJECT
public:
    FigureBox(const QString& figure, QWidget* parent);

    // The font the figure is drawn in while it fits; a longer figure gets a smaller size of it.
    void setDesignFont(const QFont& font);

    // Shows a new figure and tells screen readers about the change.
    void setFigure(const QString& figure);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The digits' glyphs in one font, so that a figure of digits is fitted and drawn without
    // shaping it: the counter changes with every keystroke.
    struct Digits {
        QRawFont font;
        std::array<quint32, 10> glyphs{};
        std::array<qreal, 10> advances{};
        std::array<QRectF, 10> ink{}; // about the pen's position on the baseline
        // The digits' glyphs in font; nullopt when it lacks one.
        static std::optional<Digits> of(const QFont& font);
        // The most width any figure of that many digits takes drawn right-aligned.
        qreal widestOfLength(qsizetype length) const;
    };

    void fitFont();
    const Digits* digitsOfFont();
    // Draws a figure of digits where a label draws its one line.
    void drawDigits(QPainter& painter, const Digits& digits, const QString& figure) const;

    QFont designFont_;
    std::optional<Digits> designDigits_;
    // The font for figures of lengthFitted_ digits in a room roomFitted_ wide.
    qsizetype lengthFitted_ = -1;
    qreal roomFitted_ = -1;
    QFont fontForLength_;
    // The digits of the font the figure is drawn in, when it is not the design font.
    QFont fittedFont_;
    std::optional<Digits> fittedDigits_;
};
