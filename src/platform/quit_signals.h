// SIGTERM, SIGHUP and SIGINT turned into a call on the event loop, so the program ends the way its
// close box ends it.
#pragma once

#include <functional>

namespace quitsignals {

// Installs the handlers; the callback runs on the event loop for each signal received.
void install(std::function<void()> onQuit);

} // namespace quitsignals
