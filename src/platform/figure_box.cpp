// The figure box: fitting the figure to the box, its border, and its accessible text.
#include "platform/figure_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <qdrawutil.h>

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

} // namespace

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
    QFont font = designFont_;
    const qreal design = designFont_.pointSizeF();
    qreal needed = widthNeeded(font, text());
    // From the proportional size down in small steps, since glyphs do not scale exactly.
    if (needed > room && design > 0) {
        qreal size = design * room / needed;
        for (font.setPointSizeF(size); size > 1 && widthNeeded(font, text()) > room;
             font.setPointSizeF(size))
            size *= 0.95;
    }
    if (font != this->font()) setFont(font);
}

void FigureBox::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    fitFont();
}

void FigureBox::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    // A plain single line in the colour of the window's own text, whatever colour the figure
    // has.
    QPainter painter(this);
    const QWidget* around = parentWidget() ? parentWidget() : this;
    qDrawPlainRect(&painter, rect(), around->palette().color(QPalette::WindowText), 1);
}
