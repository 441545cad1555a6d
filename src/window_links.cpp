// Making the main window's windows and wiring them to it.
#include "window_links.h"

#include "about/about_box.h"
#include "about/help.h"
#include "addressbook/address_book_window.h"
#include "app/main_window.h"
#include "platform/quit_signals.h"
#include "platform/ui_services.h"
#include "send/mail_transport.h"
#include "send/send_request.h"
#include "send/send_window.h"
#include "settings/environment_dialog.h"
#include "settings/mail_settings_dialog.h"

#include <QEvent>
#include <type_traits>

// Turns the main window's requests into windows, creating each when it is first needed and
// connecting its results back to the main window. The accessors share make(), which reuses an open
// window or builds a new one, while sending has its own path with a check of the mail first. The
// pointers are cleared when a window reports itself unloaded, so a set pointer means an open
// window. As an event filter on the main window, the object also holds back a close while a mail
// is being sent.
WindowLinks::WindowLinks(MainWindow* main)
    : QObject(main)
    , main_(main) {
    setObjectName(QStringLiteral("WindowLinks"));
    connect(main, &MainWindow::sendRequested, this, &WindowLinks::send);
    main->installEventFilter(this);
    connect(main, &MainWindow::addressBookNeeded, this, [this] { addressBook()->load(); });
    connect(main, &MainWindow::addressBookRequested, this, [this] { addressBook()->showModal(); });
    connect(main, &MainWindow::environmentSettingsRequested, this,
            [this] { environmentDialog()->showModal(); });
    connect(main, &MainWindow::mailSettingsRequested, this,
            [this] { mailSettingsDialog()->showModal(); });
    connect(main, &MainWindow::aboutRequested, this, [this] { aboutBox()->showModal(); });
    connect(main, &MainWindow::helpRequested, this, &help::open);
}

// Finds the object by the name its constructor sets, so the two strings must match. Gives null for
// a null window or one without links.
WindowLinks* WindowLinks::of(const MainWindow* main) {
    return main ? main->findChild<WindowLinks*>(QStringLiteral("WindowLinks"),
                                                Qt::FindDirectChildrenOnly)
                : nullptr;
}

// Returns true only when it created the window. Callers connect result signals only then;
// connecting on every request would run the slots several times per signal.
template <typename T> bool WindowLinks::make(QPointer<T>& window) {
    if (window) return false;
    if constexpr (std::is_constructible_v<T, QWidget*>)
        window = new T(main_);
    else
        window = new T;
    // The lambda keeps a reference, so pass only members of this object, never a local pointer.
    connect(window, &Dialog::unloaded, this, [&window] { window = nullptr; });
    return true;
}

void WindowLinks::send(const OutgoingMail& mail) {
    // Comes before the check for an open window, so a refused mail shows its message even while
    // another send is open.
    if (const auto refusal = sendRequestRefusal(mail)) {
        ui::messageBox(*refusal);
        return;
    }
    // Not before: most runs never send, and the transport's libraries are the largest part of
    // what the program would hold.
    mailtransport::initialize();
    if (send_) {
        send_->showModeless();
        return;
    }
    send_ = new SendWindow(mail, main_);
    connect(send_, &Dialog::unloaded, this, [this] { send_ = nullptr; });
    connect(send_, &SendWindow::logWritten, main_, &MainWindow::showLogAvailable);
    send_->showModeless();
}

SendWindow* WindowLinks::sendWindow() const {
    return send_;
}

void WindowLinks::abandonSend() {
    if (send_)
        send_->abandon();
    else
        mailtransport::abandonSend();
}

bool WindowLinks::eventFilter(QObject* watched, QEvent* event) {
    if (watched != main_ || event->type() != QEvent::Close || !send_ || !send_->isSending())
        return false;
    // A close event starts out accepted, and returning true alone would let the window close.
    event->ignore();
    // Further close attempts abandon again but add no second connection. The later main->close()
    // passes through this filter too.
    if (!closeAfterSend_) {
        closeAfterSend_ = true;
        // On the outermost loop: a box the send's end shows must not see its window go.
        connect(
            send_, &SendWindow::sendFinished, main_,
            [main = main_] { quitsignals::whenOutermost(main, [main] { main->close(); }); },
            Qt::SingleShotConnection);
    }
    // Comes after the connection, so a sendFinished emitted during this call is not missed.
    send_->abandon();
    return true;
}

AddressBookWindow* WindowLinks::addressBook() {
    if (make(book_))
        connect(book_, &AddressBookWindow::addressChosen, main_, &MainWindow::setRecipient);
    return book_;
}

EnvironmentDialog* WindowLinks::environmentDialog() {
    if (make(environment_))
        connect(environment_, &EnvironmentDialog::settingsChanged, main_,
                &MainWindow::applySettings);
    return environment_;
}

MailSettingsDialog* WindowLinks::mailSettingsDialog() {
    make(mailSettings_);
    return mailSettings_;
}

AboutBox* WindowLinks::aboutBox() {
    make(about_);
    return about_;
}
