// Start of the program and the routes by which it ends.
#include "program.h"

#include "app/main_window.h"
#include "command_line.h"
#include "platform/app_dir.h"
#include "platform/dialog.h"
#include "platform/first_paint.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/input_guard.h"
#include "platform/menu_bar_icon.h"
#include "platform/qt_translation.h"
#include "platform/quit_signals.h"
#include "platform/scroll_bar_bands.h"
#include "platform/single_instance.h"
#include "platform/ui_services.h"
#include "window_links.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSessionManager>
#include <cstdio>
#include <future>
#include <memory>

namespace program {
namespace {
QPointer<MainWindow>& mainWindow() {
    static QPointer<MainWindow> window;
    return window;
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

// Context menus run loops of their own; closed, they return.
void closePopups() {
    for (int left = 16; left > 0; --left) {
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) return;
        popup->close();
    }
}

// Whether the main window's close has been asked for on the outermost loop.
bool& closeRequested() {
    static bool requested = false;
    return requested;
}

// The application is told to quit (the session manager's end, or anything calling quit()): the
// program ends by requestQuit instead, so that nothing is closed or deleted under a nested loop.
class QuitRouter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit ||
            !mainWindow() || !mainWindow()->isVisible())
            return false;
        requestQuit();
        return true;
    }
};

} // namespace

void requestQuit() {
    MainWindow* main = mainWindow();
    if (!main) return;
    // Newest first, each nested loop is ended: boxes, modal dialogs, context menus.
    ui::dismissMessageBoxes();
    Dialog::unloadModalDialogs();
    closePopups();
    if (closeRequested()) return;
    closeRequested() = true;
    // A send in progress is abandoned first: the main window closes once it has ended.
    quitsignals::whenOutermost(main, [main] { main->close(); });
}

void prepareApplication() {
    QApplication::setQuitOnLastWindowClosed(false);
    menubaricon::install();
    scrollbarbands::install();
    qttranslation::install();
    fonts::installSubstitutions();
    QApplication::setFont(fonts::japanese(9));
    inputguard::install();
}

MainWindow* makeMainWindow() {
    auto* main = new MainWindow;
    new WindowLinks(main);
    return main;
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

    std::future<void> fontConfiguration = fonts::readConfigurationAhead();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korinto"));
    fontConfiguration.wait();
    prepareApplication();

    // The files found beside a read-only executable go with the user to the data folder.
    std::unique_ptr<FolderClaim> claim;
    const appdir::Choice folder =
        appdir::choose({QStringLiteral("korinto.ini"), QStringLiteral("korinto.dat"),
                        QStringLiteral("address1.dat"), QStringLiteral("korinto.login"),
                        QStringLiteral("mail.log")},
                       [&claim](const QString& path) {
                           claim = std::make_unique<FolderClaim>(path);
                           switch (claim->state()) {
                           case FolderClaim::State::Owner:
                               return appdir::Claim::Taken;
                           case FolderClaim::State::HeldByRun:
                               return appdir::Claim::HeldByRun;
                           case FolderClaim::State::Unusable:
                               break;
                           }
                           return appdir::Claim::Unusable;
                       });
    switch (folder.outcome) {
    case appdir::Choice::Outcome::Chosen:
        break;
    case appdir::Choice::Outcome::HeldByRun:
        // Another run holds the folder: it comes to the front, and this one touches nothing.
        if (!claim->askOwnerToShow()) ui::messageBox(QStringLiteral("Korinto は既に実行中です。"));
        return 0;
    case appdir::Choice::Outcome::LockUnusable:
        // Someone else's lock, or something else in its place: taken as held, and left alone.
        ui::messageBox(QStringLiteral("次のロックファイルを使えないため、Korinto を起動できません。"
                                      "別のユーザーの Korinto が使っているか、"
                                      "ファイルではないものが置かれています。\n") +
                           claim->lockPath(),
                       QStringLiteral("Korinto - エラー"));
        return 1;
    }
    if (folder.announce)
        ui::messageBox(QStringLiteral("設定ファイルが後から保存されている次のフォルダーのファイルを"
                                      "使います。\n") +
                       QDir::toNativeSeparators(folder.folder));

    MainWindow* main = makeMainWindow();
    mainWindow() = main;
    // Every window's icon, the main window's included; given once its first frame is on the
    // screen, since the window system takes every size of it when it is set.
    firstpaint::afterFirstPaint(main, &app, [] { QApplication::setWindowIcon(appicon::icon()); });
    QObject::connect(claim.get(), &FolderClaim::showRequested, main,
                     [main] { bringToFront(main); });
    // exit, not quit: the shut-down is done, and nothing may hold it back now.
    QObject::connect(
        main, &MainWindow::closed, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    QObject::connect(main, &MainWindow::closed, main, &QObject::deleteLater);
    quitsignals::install(requestQuit);
    QuitRouter quitRouter;
    app.installEventFilter(&quitRouter);
    // The session is ending: a send that hangs must not outlast the session manager's patience.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [main](QSessionManager&) {
        if (WindowLinks* links = WindowLinks::of(main)) links->abandonSend();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
        if (MainWindow* main = mainWindow()) main->close();
    });

    main->start();
    main->show();
    firstpaint::drawAhead(main);
    if (onShown) onShown(*main);
    const int status = app.exec();
    // Windows unloaded on the way out are deleted before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace program
