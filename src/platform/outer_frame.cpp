// Outer-frame geometry of top-level windows.
#include "platform/outer_frame.h"

#include "platform/twips.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace outerframe {
namespace {

// The property the window manager names a window's frame in: left, right, top and bottom, in
// device pixels. None until a frame has been asked for ahead.
xcb_atom_t frameExtentsAtom = XCB_ATOM_NONE;

xcb_connection_t* x11Connection() {
    // (Other platforms may answer for X11 with no connection to it.)
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    // Only if it exists: a window manager that answers such requests has made the atoms already.
    return xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
}

xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

void askFrameAhead(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || window.isVisible()) return;
    const auto id = xcb_window_t(window.winId());
    // One round trip for the three answers.
    const xcb_intern_atom_cookie_t requestCookie =
        askAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_intern_atom_cookie_t extentsCookie = askAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_query_tree_cookie_t treeCookie = xcb_query_tree(connection, id);
    const xcb_atom_t request = atomOf(connection, requestCookie);
    const xcb_atom_t extents = atomOf(connection, extentsCookie);
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, treeCookie, nullptr);
    const xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE || root == XCB_WINDOW_NONE) return;
    frameExtentsAtom = extents;

    // The window manager answers on the window itself, before it is ever mapped.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

std::optional<QSize> extraNamedAhead(const QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || frameExtentsAtom == XCB_ATOM_NONE ||
        !window.testAttribute(Qt::WA_WState_Created))
        return std::nullopt;
    const xcb_get_property_cookie_t cookie = xcb_get_property(
        connection, 0, xcb_window_t(window.winId()), frameExtentsAtom, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<QSize> extra;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 4 * 4) {
        std::uint32_t ltrb[4];
        std::memcpy(ltrb, xcb_get_property_value(reply), sizeof ltrb);
        // The window's own sizes are in the scaled pixels the program works in.
        const qreal ratio = window.devicePixelRatioF();
        const auto scaled = [ratio](std::uint32_t pixels) { return qRound(qreal(pixels) / ratio); };
        extra = QSize(scaled(ltrb[0]) + scaled(ltrb[1]), scaled(ltrb[2]) + scaled(ltrb[3]));
    }
    std::free(reply);
    return extra;
}

QSize extra(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect inner = window.geometry();
    return {frame.width() - inner.width(), frame.height() - inner.height()};
}

int left(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().x());
}
int top(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().y());
}
int width(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().width());
}
int height(const QWidget& window) {
    return twips::fromPixels(window.frameGeometry().height());
}

void move(QWidget& window, int leftTwips, int topTwips) {
    window.move(twips::toPixels(leftTwips), twips::toPixels(topTwips));
}

void setWidth(QWidget& window, int value) {
    window.resize(qMax(0, twips::toPixels(value) - extra(window).width()), window.height());
}

void setHeight(QWidget& window, int value) {
    window.resize(window.width(), qMax(0, twips::toPixels(value) - extra(window).height()));
}

bool FramingWatch::justFramed(const QWidget& window, QEvent::Type type) {
    const bool mayBeFramed = type == QEvent::Show || type == QEvent::Move ||
                             type == QEvent::Resize || type == QEvent::Paint ||
                             type == QEvent::UpdateRequest;
    // The type first: after any other event the window may be gone (a deferred delete).
    if (!mayBeFramed || framed_ || !window.isVisible() || extra(window).isNull()) return false;
    framed_ = true;
    return true;
}

} // namespace outerframe
