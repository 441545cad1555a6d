// SIGTERM, SIGHUP and SIGINT turned into a call on the event loop, so the program ends the way its
// close box ends it.
#pragma once

#include <functional>

class QObject;

namespace quitsignals {

// Installs the handlers; the callback runs on the event loop for each signal received.
void install(std::function<void()> onQuit);

// Runs the step on the program's outermost event loop, once every nested loop (a message box, a
// modal dialog, a context menu) has returned: what it deletes is then used by no loop still
// running. Never runs when the context goes first.
void whenOutermost(QObject* context, std::function<void()> step);

} // namespace quitsignals
