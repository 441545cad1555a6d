// Start of the program and the routes by which it ends.
#include "program.h"

#include "about/about_box.h"
#include "about/help.h"
#include "addressbook/address_book_window.h"
#include "app/main_window.h"
#include "app/main_window_links.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/quit_signals.h"
#include "send/mail_transport.h"
#include "send/send_window.h"
#include "settings/environment_dialog.h"
#include "settings/mail_settings_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>

namespace program {
namespace {
QPointer<MainWindow>& mainWindow() {
    static QPointer<MainWindow> window;
    return window;
}
// The main window reaches the windows of the folders above its own through these links.
void linkWindows() {
    MainWindowLinks& links = mainWindowLinks();
    links.sendWindow = &Form::loadedOrNew<SendWindow>;
    links.addressBookWindow = &Form::loadedOrNew<AddressBookWindow>;
    links.environmentDialog = &Form::loadedOrNew<EnvironmentDialog>;
    links.mailSettingsDialog = &Form::loadedOrNew<MailSettingsDialog>;
    links.aboutBox = &Form::loadedOrNew<AboutBox>;
    links.openHelp = help::open;
    links.initializeMailTransport = mailtransport::initialize;
    links.setMailTransportParameter = mailtransport::setParameter;
}

// The main window's shut-down waits until the send window's send has returned.
void unloadWhenNotSending(MainWindow* main) {
    if (mailtransport::sending()) {
        QTimer::singleShot(20, main, [main] { unloadWhenNotSending(main); });
        return;
    }
    main->unload();
}

} // namespace

void requestQuit() {
    MainWindow* main = mainWindow();
    if (!main) return;
    // Close modal dialogs first, newest first, so the main window's shut-down runs on the
    // outermost event loop.
    const QList<Form*> forms = Form::loadedForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it != main && (*it)->isModal() && (*it)->isVisible()) (*it)->unload();
    // A send in progress is abandoned: it ends within a fraction of a second, as a failure.
    mailtransport::abandonSend();
    QTimer::singleShot(0, main, [main] { unloadWhenNotSending(main); });
}

void prepareApplication() {
    QApplication::setQuitOnLastWindowClosed(false);
    fonts::installSubstitutions();
    QApplication::setFont(fonts::japanese(9));
    linkWindows();
}

int run(int argc, char** argv, ShownHook onShown) {
    // On a Wayland session the program places its own windows, which only XWayland allows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korinto"));
    QApplication::setWindowIcon(appicon::icon());
    prepareApplication();

    auto* main = new MainWindow;
    mainWindow() = main;
    QObject::connect(main, &Form::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    quitsignals::install(requestQuit);
    // The session is ending: a send that hangs must not outlast the session manager's patience.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [](QSessionManager&) { mailtransport::abandonSend(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
        if (MainWindow* main = mainWindow()) main->unload();
    });

    main->load();
    main->show();
    if (onShown) onShown(*main);
    const int status = app.exec();
    // Windows unloaded on the way out are deleted before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace program
