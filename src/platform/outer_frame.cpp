// Outer-frame geometry of top-level windows.
#include "platform/outer_frame.h"

#include "platform/twips.h"
#include "platform/x11_connection.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace outerframe {
namespace {

// Measures and sizes top-level windows by their outer frame, converting between twips and pixels.
// The free functions take the border as the difference between Qt's frameGeometry() and
// geometry(). FrameAhead learns it earlier: its constructor sends a request about a probe window,
// extra() later reads the property set on that probe, and the destructor destroys it. FramingWatch
// uses the free extra() to notice the first event at which a border shows.
xcb_intern_atom_cookie_t askAtom(xcb_connection_t* connection, const char* name) {
    // Only if it exists: a window manager that answers such requests has made the atoms already.
    return xcb_intern_atom(connection, 1, std::uint16_t(std::strlen(name)), name);
}

// Blocks until the cookie's reply is in; a failed request and an atom nobody has made both give
// XCB_ATOM_NONE. The caller owns an xcb reply, hence the free.
xcb_atom_t atomOf(xcb_connection_t* connection, xcb_intern_atom_cookie_t cookie) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

FrameAhead::FrameAhead() {
    xcb_connection_t* connection = x11::qtConnection();
    // Each early return leaves probe_ at 0, which the destructor and extra() take as no probe.
    if (!connection) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) return;
    // One round trip for both atoms.
    const xcb_intern_atom_cookie_t requestCookie =
        askAtom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_intern_atom_cookie_t extentsCookie = askAtom(connection, "_NET_FRAME_EXTENTS");
    const xcb_atom_t request = atomOf(connection, requestCookie);
    const xcb_atom_t extents = atomOf(connection, extentsCookie);
    if (request == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) return;

    // A plain top-level window of its own, never mapped: the window to be shown is made by Qt
    // when it is shown, as ever, and placed as ever.
    const xcb_window_t probe = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, probe, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // The window manager answers in the window's _NET_FRAME_EXTENTS.
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = probe;
    message.type = request;
    // Goes to the root window with the substructure masks, because a window manager selects those
    // events there.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    probe_ = probe;
    extentsAtom_ = extents;
}

FrameAhead::~FrameAhead() {
    if (!probe_) return;
    if (xcb_connection_t* connection = x11::qtConnection()) {
        xcb_destroy_window(connection, probe_);
        xcb_flush(connection);
    }
}

// Waits for the X server's reply only: a property not set yet comes back without the CARDINAL type
// and gives nullopt, so the call can be repeated later.
std::optional<QSize> FrameAhead::extra(const QWidget& window) const {
    xcb_connection_t* connection = probe_ ? x11::qtConnection() : nullptr;
    if (!connection) return std::nullopt;
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, probe_, extentsAtom_, XCB_ATOM_CARDINAL, 0, 4);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::optional<QSize> extra;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 &&
        xcb_get_property_value_length(reply) == 4 * 4) {
        std::uint32_t leftRightTopBottom[4];
        std::memcpy(leftRightTopBottom, xcb_get_property_value(reply), sizeof leftRightTopBottom);
        // The window's sizes are in the scaled pixels the program works in.
        const qreal ratio = window.devicePixelRatioF();
        const auto scaled = [ratio](std::uint32_t pixels) { return qRound(qreal(pixels) / ratio); };
        // Each side is rounded before adding: at ratio 2, extents 3, 3, 60, 3 give 2 + 2 = 4 by 30
        // + 2 = 32.
        extra = QSize(scaled(leftRightTopBottom[0]) + scaled(leftRightTopBottom[1]),
                      scaled(leftRightTopBottom[2]) + scaled(leftRightTopBottom[3]));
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

// QWidget::move() already places a top-level window by its frame's corner, so no border is taken
// off.
void move(QWidget& window, int leftTwips, int topTwips) {
    window.move(twips::toPixels(leftTwips), twips::toPixels(topTwips));
}

void setWidth(QWidget& window, int value) {
    // resize() takes the inner size: 800 pixels wanted with a border of 10 gives 790. A value
    // below the border's width stops at 0.
    window.resize(qMax(0, twips::toPixels(value) - extra(window).width()), window.height());
}

void setHeight(QWidget& window, int value) {
    window.resize(window.width(), qMax(0, twips::toPixels(value) - extra(window).height()));
}

// One extra is enough, such as 0 by 30, since isNull() needs both to be 0. A hidden or still
// borderless window leaves framed_ unset, so a later event can report it.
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
