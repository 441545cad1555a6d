// Start of the program and the routes by which it ends.
#include "program.h"

#include "app/main_window.h"
#include "forms.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/quit_signals.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace program {
namespace {
QPointer<Form1>& mainWindow() {
    static QPointer<Form1> window;
    return window;
}
} // namespace

void requestQuit() {
    Form1* main = mainWindow();
    if (!main) return;
    // Close modal dialogs first, newest first, so the main window's shut-down runs on the
    // outermost event loop.
    const QList<Form*> forms = Form::loadedForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if (*it != main && (*it)->isModal() && (*it)->isVisible()) (*it)->unload();
    QTimer::singleShot(0, main, [main] { main->unload(); });
}

void prepareApplication() {
    QApplication::setQuitOnLastWindowClosed(false);
    fonts::installSubstitutions();
    QApplication::setFont(fonts::japanese(9));
    registerForms();
}

int run(int argc, char** argv, ShownHook onShown) {
    // On a Wayland session the program places its own windows, which only XWayland allows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korinto"));
    QApplication::setWindowIcon(appicon::icon());
    prepareApplication();

    auto* form1 = new Form1;
    mainWindow() = form1;
    QObject::connect(form1, &Form::unloaded, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    quitsignals::install(requestQuit);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
        if (Form1* main = mainWindow()) main->unload();
    });

    form1->load();
    form1->show();
    if (onShown) onShown(*form1);
    const int status = app.exec();
    // Windows unloaded on the way out are deleted before the application goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return status;
}

} // namespace program
