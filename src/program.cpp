// Start of the program and the routes by which it ends.
#include "program.h"

#include "about/about_box.h"
#include "about/help.h"
#include "addressbook/address_book_window.h"
#include "app/main_window.h"
#include "app/main_window_links.h"
#include "command_line.h"
#include "platform/app_dir.h"
#include "platform/first_paint.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/input_guard.h"
#include "platform/qt_translation.h"
#include "platform/quit_signals.h"
#include "platform/single_instance.h"
#include "platform/ui_services.h"
#include "send/mail_transport.h"
#include "send/send_window.h"
#include "settings/environment_dialog.h"
#include "settings/mail_settings_dialog.h"

#include <QApplication>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <cstdio>

namespace program {
namespace {
QPointer<MainWindow>& mainWindow() {
    static QPointer<MainWindow> window;
    return window;
}

// The address book, loaded or made now; a new one's chosen address goes to the main window.
Form* addressBookWindow() {
    if (auto* book = Form::loaded<AddressBookWindow>()) return book;
    auto* book = new AddressBookWindow;
    if (MainWindow* main = Form::loaded<MainWindow>())
        QObject::connect(book, &AddressBookWindow::addressChosen, main, &MainWindow::setRecipient);
    return book;
}

// The main window reaches the windows of the folders above its own through these links.
void linkWindows() {
    MainWindowLinks& links = mainWindowLinks();
    links.sendWindow = &Form::loadedOrNew<SendWindow>;
    links.addressBookWindow = addressBookWindow;
    links.environmentDialog = &Form::loadedOrNew<EnvironmentDialog>;
    links.mailSettingsDialog = &Form::loadedOrNew<MailSettingsDialog>;
    links.aboutBox = &Form::loadedOrNew<AboutBox>;
    links.openHelp = help::open;
    links.initializeMailTransport = mailtransport::initialize;
    links.setMailTransportParameter = mailtransport::setParameter;
}

// In front of the user, as the window was before it was minimised; a modal dialog stays above.
void bringToFront(QWidget* window) {
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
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
    qttranslation::install();
    fonts::installSubstitutions();
    QApplication::setFont(fonts::japanese(9));
    inputguard::install();
    linkWindows();
}

int run(int argc, char** argv, ShownHook onShown) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const commandline::Request request = commandline::parse(arguments);
    if (request != commandline::Request::Windows) return commandline::answer(request, argc, argv);

    // On a Wayland session the program places its own windows, which only XWayland allows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    // Without a display Qt would abort with advice about reinstalling; say what is missing.
    if (!commandline::displayAvailable(arguments)) {
        std::fputs("korinto: Korinto の画面を開くにはグラフィカルなデスクトップのセッションが"
                   "必要です (DISPLAY が設定されていません)。\n",
                   stderr);
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korinto"));
    prepareApplication();

    // The files found beside a read-only executable go with the user to the data folder.
    appdir::choose({QStringLiteral("korinto.ini"), QStringLiteral("korinto.dat"),
                    QStringLiteral("address1.dat")});
    FolderClaim claim(appdir::path());
    if (!claim.isOwner()) {
        // Another run holds the folder: it comes to the front, and this one touches nothing.
        if (!claim.askOwnerToShow()) ui::messageBox(QStringLiteral("Korinto は既に実行中です。"));
        return 0;
    }

    auto* main = new MainWindow;
    mainWindow() = main;
    // Every window's icon, the main window's included; given once its first frame is on the
    // screen, since the window system takes every size of it when it is set.
    firstpaint::afterFirstPaint(main, &app, [] { QApplication::setWindowIcon(appicon::icon()); });
    QObject::connect(&claim, &FolderClaim::showRequested, main, [main] { bringToFront(main); });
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
