// Push buttons as the windows are designed with them.
#pragma once

#include <QRect>
#include <QString>

class QKeyEvent;
class QPushButton;
class QWidget;

// A push button at the given geometry (pixels) that is never made the window's default on its
// own: Enter presses the button that has the focus, and the default only where a window sets one.
QPushButton* makeButton(const QString& caption, const QRect& geometry, QWidget* parent);

// Enter presses the button that has the focus in window, as Space does: a button that is not a
// dialog's own answers no Enter by itself. True when it pressed one.
bool pressFocusedButton(const QWidget& window, QKeyEvent& event);
