// Qt's own connection to an X display, for the few requests Qt has no call for.
#pragma once

struct xcb_connection_t;

namespace x11 {

// The connection Qt's X11 platform holds; null on any other platform (some answer for X11
// without a connection to it).
xcb_connection_t* qtConnection();

} // namespace x11
