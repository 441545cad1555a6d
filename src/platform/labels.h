// Labels as the windows are designed with them: placed in twips, sizing themselves to their text.
#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label at (left, top) twips that sizes itself to its caption, on a transparent background.
QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent);

// Narrows the spacing of a self-sizing label's characters, a little at a time, until the label
// ends before x (in its parent's pixels), so that no neighbour there hides its last characters.
// The label keeps its place and still sizes itself to its text.
void fitLabelBefore(QLabel* label, int x);
