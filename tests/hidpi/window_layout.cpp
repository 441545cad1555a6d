// Opening the program's windows one by one and measuring their layout and the room of their texts.
#include "window_layout.h"

#include "about/about_box.h"
#include "addressbook/address_book_window.h"
#include "addressbook/entry_dialogs.h"
#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/dialog.h"
#include "program.h"
#include "send/send_window.h"
#include "settings/environment_dialog.h"
#include "settings/mail_settings_dialog.h"
#include "window_links.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOption>
#include <QTest>
#include <functional>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace hidpi {
namespace {

// A loopback port bound but never listening: a connection to it is refused at once. The socket
// stays open for the life of the test, so no other program can take the port.
int refusingPort() {
    // The lambda runs on the first call only, so every later call gets the same number and the
    // same bound socket.
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero from the empty initialiser, which lets the kernel choose a free one;
        // getsockname then reads back which it was.
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return 9; // the discard port, closed on a test machine
        return int(ntohs(address.sin_port));
    }();
    return port;
}

// A loopback SMTP server that refuses every sender for want of a login, so that the send window
// shows a reason of several lines. It serves one connection at a time for the life of the test.
int loginRequiringPort() {
    static const int port = [] {
        // Close-on-exec keeps the listening socket out of child processes this program starts,
        // which would otherwise hold the port open too.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The checks stop at the first failure, so a bad descriptor never reaches bind. The
        // fallback still gives the send window a port, though the send then ends in a refused
        // connection instead of a login reply.
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, 4) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return refusingPort();
        // The descriptor is captured by value because the thread outlives the lambda's locals.
        // Being detached, it is never joined and runs until accept4 fails or the process ends.
        std::thread([fd] {
            for (int peer; (peer = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
                // MSG_NOSIGNAL matters here: writing to a client that has already closed would
                // otherwise raise SIGPIPE and end the whole test process.
                const auto say = [peer](std::string_view line) {
                    ::send(peer, line.data(), line.size(), MSG_NOSIGNAL);
                };
                // In SMTP the server speaks first; a client waits for this greeting before it
                // sends a command.
                say("220 layout ESMTP\r\n");
                // TCP keeps no line boundaries, so unanswered bytes collect here. After "EHLO
                // a\r\nMAIL F" the first line is answered and "MAIL F" waits for its rest.
                std::string pending;
                char buffer[512];
                // Zero means the client has closed and a negative result is an error; both end
                // this conversation and let the next connection in.
                for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;) {
                    pending.append(buffer, size_t(n));
                    for (size_t end; (end = pending.find("\r\n")) != std::string::npos;
                         pending.erase(0, end + 2)) {
                        // The oldest unanswered line begins at the front of pending, so a prefix
                        // test is enough. EHLO gets a plain 250 that offers no extensions, and the
                        // refusal comes at MAIL.
                        if (pending.starts_with("MAIL"))
                            say("530 5.7.0 Authentication required\r\n");
                        else
                            say(pending.starts_with("QUIT") ? "221 bye\r\n" : "250 layout\r\n");
                    }
                }
                ::close(peer);
            }
        }).detach();
        return int(ntohs(address.sin_port));
    }();
    return port;
}

// A path that stays the same from one run to the next: object names, or class name and the
// index among siblings of that class.
QString pathOf(const QWidget& w, const QWidget& window) {
    // The window itself has the empty path, which layoutOf also uses as the key for the window's
    // size. Paths below it start with a slash, such as "/box/QLabel#1" for the second unnamed
    // label in "box".
    if (&w == &window) return QString();
    const QWidget* parent = w.parentWidget();
    QString step = w.objectName();
    if (step.isEmpty()) {
        int index = 0;
        // Only unnamed siblings of exactly the same class are counted, so adding a named widget or
        // one of another class leaves the numbers alone. The first such sibling gets 0.
        for (const QWidget* sibling :
             parent->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (sibling == &w) break;
            if (sibling->metaObject() == w.metaObject() && sibling->objectName().isEmpty()) ++index;
        }
        step = QStringLiteral("%1#%2")
                   .arg(QString::fromLatin1(w.metaObject()->className()))
                   .arg(index);
    }
    // The climb ends only at the window, so w has to be the window or one of its descendants.
    return pathOf(*parent, window) + "/" + step;
}

// The visible widgets inside the window, not counting windows of their own (menus, pop-ups).
QList<const QWidget*> visibleWidgets(const QWidget& window) {
    QList<const QWidget*> out;
    for (const QWidget* w : window.findChildren<const QWidget*>())
        if (!w->isWindow() && w->isVisibleTo(&window)) {
            // A child of a menu is no window itself, so its ancestors up to the measured window
            // are checked as well.
            bool insideAWindow = false;
            for (const QWidget* p = w->parentWidget(); p != &window; p = p->parentWidget())
                if (p->isWindow()) insideAWindow = true;
            if (!insideAWindow) out.append(w);
        }
    return out;
}

QString sizeText(QSize s) {
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

QString rectText(QRectF r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the glyphs of a text land when it is drawn into the room with these flags, unclipped, at
// the window's pixel ratio: the pixels at least half covered, in the widget's logical pixels.
QRectF inkOf(const QWidget& w, const QString& text, const QRect& room, int flags) {
    // Works by drawing the text on a transparent picture and searching for its outermost pixels,
    // because font metrics do not tell exactly where the glyphs land.
    const qreal ratio = w.devicePixelRatioF();
    // The margin on all four sides catches glyphs that overshoot the room. A room of 100x20 at
    // ratio 2 gives a picture of 1000x840 device pixels.
    const int pad = 200;
    QImage image((room.size() + QSize(2 * pad, 2 * pad)) * ratio,
                 QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter takes logical coordinates, so neither the font nor the
    // rectangle is scaled by hand.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(w.font());
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(pad, pad), room.size()), flags | Qt::TextDontClip, text);
    painter.end();
    // The bounds start inside out, so the first inked pixel sets all four; right stays -1 when
    // there is none.
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) >= 128) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
    }
    // Text that leaves no ink, such as blanks, gives an empty rectangle, which inkOutside takes as
    // nothing lost.
    if (right < 0) return QRectF();
    // Device pixels go back to the widget's coordinates: at ratio 2 with the room at x 5, pixel
    // 411 becomes 205.5 - 200 + 5 = 10.5. Both ends are inclusive, hence the + 1: pixels 411 to
    // 430 are 20 wide, or 10 logical.
    return QRectF(left / ratio - pad + room.x(), top / ratio - pad + room.y(),
                  (right - left + 1) / ratio, (bottom - top + 1) / ratio);
}

// When the glyphs of the text reach outside the room, what is lost there.
std::optional<QString> inkOutside(const QWidget& w, const QString& text, const QRect& room,
                                  int flags) {
    const QRectF ink = inkOf(w, text, room, flags);
    if (ink.isEmpty() || QRectF(room).contains(ink)) return std::nullopt;
    return QStringLiteral("\"%1\" is drawn at %2, its room is %3")
        .arg(text, rectText(ink), rectText(room));
}

// Plain text is judged by its drawn glyphs, rich text by its size needs, since drawText would show
// the markup as literal characters. A label with a picture or no text has nothing to lose.
std::optional<QString> labelCutOff(const QLabel& label) {
    if (label.text().isEmpty() || !label.pixmap().isNull()) return std::nullopt;
    if (label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()))) {
        // A rich text's own layout: its size hint is the room it needs.
        const QSize needed = label.wordWrap()
                                 ? QSize(label.width(), label.heightForWidth(label.width()))
                                 : label.sizeHint();
        // For wrapped text the needed width is the label's own, so only the height can fall short.
        if (needed.width() <= label.width() && needed.height() <= label.height())
            return std::nullopt;
        return QStringLiteral("rich text needs %1, has %2")
            .arg(sizeText(needed), sizeText(label.size()));
    }
    // The margin lies inside the contents rectangle: contents of 100x20 with a margin of 2 leave a
    // room of 96x16 for the text.
    const int m = label.margin();
    const QRect room = label.contentsRect().adjusted(m, m, -m, -m);
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return inkOutside(label, label.text(), room, flags);
}

// The part of a button the style draws its text in, and how it aligns it there.
std::optional<QString> buttonCutOff(const QAbstractButton& button) {
    if (button.text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    // The style works out its rectangles from this option, not from the button, so size, state and
    // font data must be in it before the subElementRect calls.
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    // Any button that is neither a check box nor a radio button keeps this centred push button
    // setting.
    int flags = Qt::AlignCenter;
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        if (push->isFlat()) option.features |= QStyleOptionButton::Flat;
    } else if (qobject_cast<const QCheckBox*>(&button)) {
        contents = QStyle::SE_CheckBoxContents;
        flags = Qt::AlignLeft | Qt::AlignVCenter;
    } else if (qobject_cast<const QRadioButton*>(&button)) {
        contents = QStyle::SE_RadioButtonContents;
        flags = Qt::AlignLeft | Qt::AlignVCenter;
    }
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    if (contents != QStyle::SE_PushButtonContents) {
        // The box or circle that shows the choice is whole too.
        const QRect indicator = button.style()->subElementRect(
            contents == QStyle::SE_CheckBoxContents ? QStyle::SE_CheckBoxIndicator
                                                    : QStyle::SE_RadioButtonIndicator,
            &option, &button);
        if (!button.rect().contains(indicator))
            return QStringLiteral("its indicator at %1 is cut by its %2")
                .arg(rectText(indicator), sizeText(button.size()));
    }
    // The mnemonic flag makes "&Send" draw as "Send"; without it the ampersand would be drawn and
    // widen the measured text.
    return inkOutside(button, button.text(), room, flags | Qt::TextShowMnemonic);
}

// A label that runs under a neighbour of the same parent: its text is hidden there.
std::optional<QString> labelUnderNeighbour(const QLabel& label) {
    if (label.text().isEmpty() || !label.parentWidget()) return std::nullopt;
    // Siblings share the parent's coordinates, so their geometries compare directly. Whole
    // rectangles count, not just the glyphs, and the first overlap found is the one reported.
    for (const QWidget* other :
         label.parentWidget()->findChildren<const QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == &label || !other->isVisible() || other->isWindow() ||
            other->height() <= 2) // the etched lines run across whole rows
            continue;
        // Touching edges do not intersect: a label at x 0 with width 50 and a neighbour starting
        // at x 50 pass.
        if (other->geometry().intersects(label.geometry()))
            return QStringLiteral("at %1 runs under %2 at %3")
                .arg(rectText(label.geometry()),
                     QString::fromLatin1(other->metaObject()->className()),
                     rectText(other->geometry()));
    }
    return std::nullopt;
}

// The style sizes a frame's title to its text; the title is whole when it lies inside the frame.
std::optional<QString> groupBoxCutOff(const QGroupBox& box) {
    if (box.title().isEmpty()) return std::nullopt;
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    option.textAlignment = box.alignment();
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    if (box.rect().contains(label)) return std::nullopt;
    return QStringLiteral("title at %1 outside the frame's %2")
        .arg(rectText(label), sizeText(box.size()));
}

// Checks each column title against its own section and joins all losses into one message, so one
// header can report several columns.
std::optional<QString> headerCutOff(const QHeaderView& header) {
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    QStringList cut;
    for (int i = 0; i < header.count(); ++i) {
        // A hidden or zero-width section shows no title, so it cannot lose one.
        if (header.isSectionHidden(i) || header.sectionSize(i) == 0) continue;
        const QString text = header.model()->headerData(i, header.orientation()).toString();
        // A model that gives no alignment yields 0 here, and the title is then measured
        // left-aligned and vertically centred.
        const int alignment =
            header.model()->headerData(i, header.orientation(), Qt::TextAlignmentRole).toInt();
        const QRect section(header.sectionViewportPosition(i), 0, header.sectionSize(i),
                            header.height());
        // The style's header margin is kept free on both sides: a section at x 100, 80 wide, with
        // a margin of 4 leaves x 104 and a width of 72.
        const QRect room = section.adjusted(margin, 0, -margin, 0);
        if (const auto lost = inkOutside(header, text, room,
                                         alignment ? alignment : Qt::AlignLeft | Qt::AlignVCenter))
            cut << QStringLiteral("column %1: %2").arg(i).arg(*lost);
    }
    if (cut.isEmpty()) return std::nullopt;
    return cut.join(QStringLiteral("; "));
}

} // namespace

// makeWindow reads the server, address and name from this state for the send window, so it has to
// run first. The refusing port lets that send fail quickly without leaving the machine.
void prepareState() {
    AppState& s = appState();
    s.smtpServer = QStringLiteral("127.0.0.1:%1").arg(refusingPort());
    s.mailAddress = QStringLiteral("me@example.jp");
    s.senderName = QStringLiteral("山田 太郎");
    s.logOutput = false;
}

// The window a layout is taken of, by its name in windowNames, made as the main window would
// make it; nullptr for an unknown name.
Dialog* makeWindow(const QString& name, MainWindow* main) {
    WindowLinks* links = WindowLinks::of(main);
    // The table is built once and outlives each main window, so its entries capture nothing and
    // take the current links as their argument.
    static const QHash<QString, std::function<Dialog*(WindowLinks*)>> makers = {
        {QStringLiteral("EnvironmentDialog"), &WindowLinks::environmentDialog},
        {QStringLiteral("MailSettingsDialog"), &WindowLinks::mailSettingsDialog},
        {QStringLiteral("SendWindow"),
         [](WindowLinks* links) -> Dialog* {
             // The send is started before its window is asked for; open() then waits for it to
             // finish.
             const AppState& s = appState();
             links->send({s.smtpServer, QStringLiteral("you@example.jp"), QStringLiteral("件名"),
                          QStringLiteral("本文"), s.mailAddress, s.senderName, std::nullopt});
             return links->sendWindow();
         }},
        {QStringLiteral("SendWindowRefused"),
         [](WindowLinks* links) -> Dialog* {
             // Takes the port of the login-demanding server instead of the one in the state, so
             // this window shows a refusal from SMTP rather than a failed connection.
             const AppState& s = appState();
             links->send({QStringLiteral("127.0.0.1:%1").arg(loginRequiringPort()),
                          QStringLiteral("you@example.jp"), QStringLiteral("件名"),
                          QStringLiteral("本文"), s.mailAddress, s.senderName, std::nullopt});
             return links->sendWindow();
         }},
        {QStringLiteral("AddressBookWindow"), &WindowLinks::addressBook},
        {QStringLiteral("AddEntryDialog"),
         [](WindowLinks* links) { return new AddEntryDialog(links->addressBook()); }},
        {QStringLiteral("EditEntryDialog"),
         [](WindowLinks* links) { return new EditEntryDialog(links->addressBook()); }},
        {QStringLiteral("AboutBox"), &WindowLinks::aboutBox},
    };
    const auto maker = makers.constFind(name);
    return maker == makers.constEnd() ? nullptr : (*maker)(links);
}

// Returns nullptr when a window is not exposed, the name is unknown or a send does not finish in
// time.
QWidget* open(const QString& name) {
    MainWindow* main = program::makeMainWindow();
    main->start();
    main->show();
    if (!QTest::qWaitForWindowExposed(main)) return nullptr;
    prepareState();
    if (name == u"MainWindow") return main;
    // These two dialogs get the address book as their parent in makeWindow, so it is loaded and on
    // screen before they are made.
    if (name == u"AddEntryDialog" || name == u"EditEntryDialog") {
        Dialog* book = WindowLinks::of(main)->addressBook();
        book->load();
        book->show();
    }
    Dialog* form = makeWindow(name, main);
    if (!form) return nullptr;
    form->load();
    form->show();
    if (!QTest::qWaitForWindowExposed(form)) return nullptr;
    // The send window's layout is the one it has once its send is over.
    if (auto* sending = qobject_cast<SendWindow*>(form); sending && sending->isSending()) {
        // Reached only while a send is running; after one that has already ended, the wait would
        // run its full ten seconds for a signal that is past and fail.
        QSignalSpy finished(sending, &SendWindow::sendFinished);
        if (!finished.wait(10000)) return nullptr;
    }
    return form;
}

// Resizes a resizable window as a side effect, so a check of the opened size, as cutOff makes it,
// has to come before this call.
QJsonObject layoutOf(QWidget& window) {
    QJsonObject out;
    // A fixed-size window is recorded as two numbers, a resizable one as four. The comparison
    // between ratios grants its leeway for the frame only to entries of four.
    if (window.minimumSize() == window.maximumSize()) {
        out.insert(QString(), QJsonArray{window.width(), window.height()});
    } else {
        const QSize outer = window.frameGeometry().size();
        out.insert(QString(),
                   QJsonArray{window.width(), window.height(), outer.width(), outer.height()});
        // Gives both ratios the same client size before the children are measured, but never less
        // than the minimum: 700x300 becomes 700x400. The opened size is already recorded above.
        window.resize(window.minimumSize().expandedTo(QSize(600, 400)));
        // Pending resize and layout events run here, so the geometries read below belong to the
        // new size.
        QCoreApplication::processEvents();
    }
    for (const QWidget* w : visibleWidgets(window)) {
        const QRect g = w->geometry();
        // Positions are relative to the parent, so a shifted container differs in its own entry
        // and not in those of all its descendants.
        out.insert(pathOf(*w, window), QJsonArray{g.x(), g.y(), g.width(), g.height()});
    }
    return out;
}

// An empty list means nothing was found. A widget can add two entries, one for its place in the
// parent and one for its text.
QStringList cutOff(const QWidget& window) {
    QStringList faults;
    for (const QWidget* w : visibleWidgets(window)) {
        const QString where = pathOf(*w, window) + ": ";
        const QWidget* parent = w->parentWidget();
        // Geometry is in the parent's coordinates, as is the parent's own rectangle starting at
        // 0,0; a child flush with the edge still counts as inside.
        if (!parent->rect().contains(w->geometry()))
            faults << where + QStringLiteral("at %1,%2 %3 outside its parent's %4")
                                  .arg(w->x())
                                  .arg(w->y())
                                  .arg(sizeText(w->size()), sizeText(parent->size()));
        std::optional<QString> text;
        // The overlap with neighbours is looked at only when the label's own text fits, so a label
        // reports one text fault at most.
        if (const auto* label = qobject_cast<const QLabel*>(w)) {
            text = labelCutOff(*label);
            if (!text) text = labelUnderNeighbour(*label);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            text = buttonCutOff(*button);
        else if (const auto* box = qobject_cast<const QGroupBox*>(w))
            text = groupBoxCutOff(*box);
        else if (const auto* header = qobject_cast<const QHeaderView*>(w))
            text = headerCutOff(*header);
        if (text) faults << where + *text;
    }
    return faults;
}

} // namespace hidpi
