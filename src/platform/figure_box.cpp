// The figure box: fitting the figure to the box, drawing it and its border, and its accessible
// text.
#include "platform/figure_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace {

// The figure as screen readers read it: a label whose text is the figure, under its own name.
class FigureBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit FigureBoxAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return figure();
        return QAccessibleWidget::text(t);
    }

    // Read-only text without a caret or selection.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return figure().mid(start, end - start); }
    int characterCount() const override { return int(figure().size()); }
    // Where each digit is drawn, on the screen: flat review reads only text it can place.
    QRect characterRect(int offset) const override {
        const QString f = figure();
        if (offset < 0 || offset >= f.size()) return QRect();
        const QRect drawn = figureRect();
        const QFontMetrics metrics(widget()->font());
        const QRect glyph(drawn.left() + metrics.horizontalAdvance(f.left(offset)), drawn.top(),
                          metrics.horizontalAdvance(f.mid(offset, 1)), drawn.height());
        return QRect(widget()->mapToGlobal(glyph.topLeft()), glyph.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset)
            if (characterRect(offset).contains(point)) return offset;
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return QString();
    }

private:
    const QLabel* label() const { return static_cast<const QLabel*>(widget()); }
    QString figure() const { return label()->text(); }
    // The figure's line inside the box, placed as the label places it.
    QRect figureRect() const {
        const QFontMetrics metrics(label()->font());
        const QSize size(metrics.horizontalAdvance(figure()), metrics.height());
        return QStyle::alignedRect(label()->layoutDirection(), label()->alignment(), size,
                                   label()->contentsRect());
    }
};

QAccessibleInterface* accessibleFigureBox(const QString& key, QObject* object) {
    if (key == QLatin1String("FigureBox") && object && object->isWidgetType())
        return new FigureBoxAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

// The width the figure's glyphs take when drawn right-aligned: its advance, and any ink that
// reaches past either end of it.
qreal widthNeeded(const QFont& font, const QString& text) {
    const QFontMetricsF metrics(font);
    const QRectF ink = metrics.boundingRect(text);
    return qMax(metrics.horizontalAdvance(text), ink.right()) - qMin(0.0, ink.left());
}

// The design font, or a smaller size of it whose widthAt is within room: from the proportional
// size down in small steps, since glyphs do not scale exactly.
template <typename WidthAt>
QFont fittedFont(const QFont& design, qreal room, qreal neededAtDesign, WidthAt widthAt) {
    QFont font = design;
    const qreal designSize = design.pointSizeF();
    if (neededAtDesign <= room || designSize <= 0) return font;
    for (qreal size = designSize * room / neededAtDesign;; size *= 0.95) {
        font.setPointSizeF(size);
        if (size <= 1 || widthAt(font) <= room) return font;
    }
}

bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

std::optional<FigureBox::Digits> FigureBox::Digits::of(const QFont& font) {
    Digits d;
    d.font = QRawFont::fromFont(font, QFontDatabase::Latin);
    if (!d.font.isValid()) return std::nullopt;
    const QList<quint32> glyphs = d.font.glyphIndexesForString(QStringLiteral("0123456789"));
    if (glyphs.size() != 10) return std::nullopt;
    // The advances the text layout gives each digit, which may be rounded where the raw
    // font's are not.
    const QFontMetricsF metrics(font);
    for (int i = 0; i < 10; ++i) {
        if (glyphs[i] == 0) return std::nullopt;
        d.glyphs[i] = glyphs[i];
        d.advances[i] = metrics.horizontalAdvance(QChar(u'0' + i));
        d.ink[i] = d.font.boundingRect(glyphs[i]);
    }
    return d;
}

qreal FigureBox::Digits::widestOfLength(qsizetype length) const {
    // The widest advance for all but the last digit, the last one's advance or ink, whichever
    // reaches further, and the first one's ink left of the pen.
    qreal widestAdvance = 0;
    qreal lastReach = 0;
    qreal leftInk = 0;
    for (int digit = 0; digit < 10; ++digit) {
        widestAdvance = qMax(widestAdvance, advances[digit]);
        lastReach = qMax(lastReach, qMax(advances[digit], ink[digit].right()));
        leftInk = qMin(leftInk, ink[digit].left());
    }
    return (length - 1) * widestAdvance + lastReach - leftInk;
}

FigureBox::FigureBox(const QString& figure, QWidget* parent)
    : QLabel(figure, parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(accessibleFigureBox);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Room for the border this box draws itself.
    setContentsMargins(1, 1, 1, 1);
    designFont_ = font();
}

void FigureBox::setDesignFont(const QFont& font) {
    designFont_ = font;
    designDigits_ = Digits::of(font);
    lengthFitted_ = -1;
    fitFont();
}

void FigureBox::setFigure(const QString& figure) {
    const QString old = text();
    if (old == figure) return;
    setText(figure);
    fitFont();
    QAccessibleTextUpdateEvent event(this, 0, old, figure);
    QAccessible::updateAccessibility(&event);
}

void FigureBox::fitFont() {
    const qreal room = contentsRect().width();
    const QString figure = text();
    QFont font;
    if (designDigits_ && isDigits(figure)) {
        // Every figure of one length gets the size that fits the widest of them: from key to
        // key the size stays, and neither it nor its glyphs are looked for again.
        if (figure.size() != lengthFitted_ || room != roomFitted_) {
            lengthFitted_ = figure.size();
            roomFitted_ = room;
            fontForLength_ =
                fittedFont(designFont_, room, designDigits_->widestOfLength(lengthFitted_),
                           [length = lengthFitted_](const QFont& candidate) {
                               const std::optional<Digits> digits = Digits::of(candidate);
                               return digits ? digits->widestOfLength(length) : 0;
                           });
        }
        font = fontForLength_;
    } else {
        font = fittedFont(
            designFont_, room, widthNeeded(designFont_, figure),
            [&figure](const QFont& candidate) { return widthNeeded(candidate, figure); });
    }
    if (font != this->font()) setFont(font);
}

void FigureBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitFont();
}

const FigureBox::Digits* FigureBox::digitsOfFont() {
    if (font() == designFont_) return designDigits_ ? &*designDigits_ : nullptr;
    if (fittedFont_ != font()) {
        fittedFont_ = font();
        fittedDigits_ = Digits::of(fittedFont_);
    }
    return fittedDigits_ ? &*fittedDigits_ : nullptr;
}

void FigureBox::drawDigits(QPainter& painter, const Digits& digits, const QString& figure) const {
    // Placed as a label places one line against the room's right side, centred in its height.
    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(figure.size());
    positions.reserve(figure.size());
    qreal x = 0;
    for (const QChar c : figure) {
        const int digit = c.unicode() - u'0';
        glyphs.append(digits.glyphs[digit]);
        positions.append(QPointF(x, 0));
        x += digits.advances[digit];
    }
    const QRectF room = contentsRect();
    const qreal width = std::ceil(x); // a label rounds its line up to whole pixels
    const qreal ascent = digits.font.ascent();
    const qreal lineHeight = ascent + digits.font.descent();
    const QPointF baseline(room.right() + 1 - width,
                           room.top() + (room.height() - lineHeight) / 2 + ascent);
    QGlyphRun run;
    run.setRawFont(digits.font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawGlyphRun(baseline, run);
}

void FigureBox::paintEvent(QPaintEvent* event) {
    const QString figure = text();
    // Figures as the counter shows them; any other text or placement is the label's.
    const Qt::Alignment horizontal = QStyle::visualAlignment(layoutDirection(), alignment()) &
                                     (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    const bool counterLike = isEnabled() && isDigits(figure) && horizontal == Qt::AlignRight &&
                             (alignment() & Qt::AlignVertical_Mask) == Qt::AlignVCenter;
    const Digits* digits = counterLike ? digitsOfFont() : nullptr;
    if (!digits) QLabel::paintEvent(event);
    QPainter painter(this);
    if (digits) drawDigits(painter, *digits, figure);
    // A plain single line in the colour of the window's own text, whatever colour the figure
    // has.
    const QWidget* around = parentWidget() ? parentWidget() : this;
    // Four solid fills: the quickest way the painter has to draw a one-pixel frame.
    const QColor line = around->palette().color(QPalette::WindowText);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
    painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), line);
    painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), line);
}
