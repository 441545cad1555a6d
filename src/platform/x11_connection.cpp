// Qt's own connection to an X display.
#include "platform/x11_connection.h"

#include <QGuiApplication>

namespace x11 {

xcb_connection_t* qtConnection() {
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

} // namespace x11
