// A one-pixel horizontal line in the palette's shadow or highlight colour; two make an etched rule.
#pragma once

#include <QWidget>

class EtchedLine : public QWidget {
    Q_OBJECT
public:
    enum Tone { Shadow, Highlight };
    EtchedLine(Tone tone, QWidget* parent);

    Tone tone() const { return tone_; }
    // Places the line from (x1, y) to (x2, y), in twips.
    void setTwips(int x1, int y, int x2);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tone tone_;
};
