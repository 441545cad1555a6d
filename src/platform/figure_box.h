// FigureBox: a figure in a box of fixed place and size, whole at any length, and read by screen
// readers as text that announces its changes.
#pragma once

#include <QFont>
#include <QLabel>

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
    void fitFont();

    QFont designFont_;
};
