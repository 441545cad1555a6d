// Labels as the windows are designed with them: placed in twips, sizing themselves to their text.
#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

// A label at (left, top) twips that sizes itself to its caption, on a transparent background.
QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent);
// The same in a font of its own, given before the label first measures its caption.
QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent,
                          const QFont& font);

// Narrows the spacing of a self-sizing label's characters, a little at a time, until the label
// ends before x (in its parent's pixels), so that no neighbour there hides its last characters.
// The label keeps its place and still sizes itself to its text.
void fitLabelBefore(QLabel* label, int x);
