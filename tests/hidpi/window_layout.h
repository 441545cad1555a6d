// Opening each window for a layout test, and reading its layout and the room its texts get.
#pragma once

#include <QJsonObject>
#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;
class QWidget;

namespace hidpi {

// The windows of the program, by class name; the send window once more as a refusal by the server
// leaves it, with a reason of several lines.
inline const QStringList windowNames = {"MainWindow",     "EnvironmentDialog", "MailSettingsDialog",
                                        "SendWindow",     "SendWindowRefused", "AddressBookWindow",
                                        "AddEntryDialog", "EditEntryDialog",   "AboutBox"};

// Prepares a state in which every window can open without outside effects: the send window's
// server is a loopback port that refuses.
void prepareState();

// Loads and shows the main window, then the named one over it, as the program opens it (without
// entering a modal loop); nullptr when no window of that name exists.
QWidget* open(const QString& name);

// Every widget of the window, by a path of object names (or class name and index), with its
// geometry in its parent's logical pixels. The window itself is "" with its client size; a window
// the user can resize is "" with its client and its outer size as it opened, and is then given
// one common client size, so that its inner layout is compared for the same room.
QJsonObject layoutOf(QWidget& window);

// Every way a visible widget of the window is cut off: outside its parent, or its text wider or
// taller than the room it is given. Each entry names the widget and the figures.
QStringList cutOff(const QWidget& window);

} // namespace hidpi
