// Labels as the windows are designed with them: placed in twips, sizing themselves to their text.
#pragma once

#include <QString>

class QLabel;
class QWidget;

// A label at (left, top) twips that sizes itself to its caption, on a transparent background.
QLabel* makeAutoSizeLabel(const QString& caption, int left, int top, QWidget* parent);
