// The shared test helpers.
#include "support/test_support.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/dialog.h"
#include "platform/ui_services.h"
#include "program.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Gives tests a private program folder, replaces the desktop services with recording hooks, and
// drives windows and key input. The hooks set through ui:: are shared state: each spy's
// constructor replaces one, and its destructor puts a harmless or failing one back. A test usually
// creates the folder first, then starts the main window, whose start-up is waited for by running
// the event loop.
TempAppDir::TempAppDir() {
    appdir::setOverride(dir_.path());
    appState() = AppState{};
}

// Windows go first, while the override still points at the temporary folder, so whatever they do
// on closing happens there. The folder itself outlives this body, as dir_ is destroyed after it.
TempAppDir::~TempAppDir() {
    unloadAllWindows();
    appdir::setOverride(QString());
}

void TempAppDir::write(const QString& name, const QByteArray& bytes) const {
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// A file that can't be opened reads as empty, just like an empty one; exists() tells them apart.
QByteArray TempAppDir::read(const QString& name) const {
    QFile f(file(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool TempAppDir::exists(const QString& name) const {
    return QFile::exists(file(name));
}

MessageBoxSpy::MessageBoxSpy() {
    ui::setMessageBoxHook([this](const QString& text, const QString& title) {
        boxes.append({text, title});
    });
}
// The hook holds this, so it must be replaced before the spy dies. The guard resets the beep and
// editor hooks too, so a BeepCounter or EditorSpy still alive stops recording here.
MessageBoxSpy::~MessageBoxSpy() {
    installUnexpectedBoxGuard();
}

QStringList MessageBoxSpy::texts() const {
    QStringList out;
    for (const Box& b : boxes)
        out.append(b.text);
    return out;
}

BeepCounter::BeepCounter() {
    ui::setBeepHook([this] { ++count; });
}
BeepCounter::~BeepCounter() {
    ui::setBeepHook([] {});
}

EditorSpy::EditorSpy() {
    ui::setEditorHook([this](const QString& path) { paths.append(path); });
}
EditorSpy::~EditorSpy() {
    ui::setEditorHook(
        [](const QString& path) { ADD_FAILURE() << "editor opened: " << path.toStdString(); });
}

QList<QWidget*> topLevelWindows() {
    return QApplication::topLevelWidgets();
}

bool makeSocketFile(const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Equal length is refused too, as the zeroed array must keep a byte for the terminating NUL:
    // with 108 bytes, the longest path is 107.
    if (size_t(p.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, p.constData(), size_t(p.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool bound =
        fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound; // the file stays after the socket is closed
}

void reportMissingControl(const char* name) {
    ADD_FAILURE() << "no control named " << name;
}

void typeText(QWidget* widget, const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair goes out as one event: "a" plus an emoji is three units but two events,
        // at i = 0 and i = 1.
        const qsizetype units = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, units);
        const Qt::Key key = ch == u"\r" ? Qt::Key_Return : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, ch, Qt::NoModifier);
        i += units;
    }
}

QByteArray sjis(const QString& text) {
    return cp932::encode(text);
}

void unloadAllWindows() {
    Dialog::unloadModalDialogs();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<MainWindow*>(window)) {
            main->close();
            main->deleteLater();
        }
    Dialog::unloadAll();
    // processEvents() alone doesn't run deferred deletions posted outside an event loop, so they
    // are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void installUnexpectedBoxGuard() {
    // A real box would wait for a click that never comes; fail the test instead.
    ui::setMessageBoxHook([](const QString& text, const QString& title) {
        ADD_FAILURE() << "unexpected message box \"" << title.toStdString()
                      << "\": " << text.toStdString();
    });
    ui::setBeepHook([] {});
    ui::setEditorHook(
        [](const QString& path) { ADD_FAILURE() << "editor opened: " << path.toStdString(); });
}

MainWindow* startMainWindow() {
    MainWindow* main = program::makeMainWindow();
    main->start();
    return main;
}

MainWindow* showMainWindow() {
    MainWindow* main = startMainWindow();
    main->show();
    if (!QTest::qWaitForWindowExposed(main)) ADD_FAILURE() << "the main window did not appear";
    waitForStartUp(main);
    return main;
}

void waitForStartUp(MainWindow* main) {
    if (!QTest::qWaitFor([main] { return main->isStartUpFinished(); }, 5000))
        ADD_FAILURE() << "the start-up after the first frame did not finish";
}
