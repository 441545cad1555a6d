// Helpers the tests share: a temporary program folder, spies on the desktop services, typing.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

class QWidget;

// A fresh program folder and a zero-filled AppState for one test.
class TempAppDir {
public:
    TempAppDir();
    ~TempAppDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;
    bool exists(const QString& name) const;

private:
    QTemporaryDir dir_;
};

// Records every message box instead of showing it.
class MessageBoxSpy {
public:
    MessageBoxSpy();
    ~MessageBoxSpy();
    struct Box {
        QString text;
        QString title;
    };
    QList<Box> boxes;
    QStringList texts() const;
};

// Counts beeps instead of sounding them.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int count = 0;
};

// Records the files handed to the text editor instead of opening them.
class EditorSpy {
public:
    EditorSpy();
    ~EditorSpy();
    QStringList paths;
};

// The control of a window by its object name; the test fails when the window has none of that
// name and kind.
void reportMissingControl(const char* name);
template <typename T> T* control(const QObject* window, const char* name) {
    T* found = window ? window->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    if (!found) reportMissingControl(name);
    return found;
}

// The windows of a class that are loaded now, and the first of them, if any.
QList<QWidget*> topLevelWindows();
template <typename T> QList<T*> loadedWindows() {
    QList<T*> found;
    for (QWidget* window : topLevelWindows())
        if (auto* t = qobject_cast<T*>(window); t && t->isLoaded()) found.append(t);
    return found;
}
template <typename T> T* loadedWindow() {
    const QList<T*> found = loadedWindows<T>();
    return found.isEmpty() ? nullptr : found.first();
}

// Leaves a socket file at path, as a program that listened there and went would (false when
// the path is too long for a socket).
bool makeSocketFile(const QString& path);

// Types text into a widget, one key event per code point, as a keyboard does.
void typeText(QWidget* widget, const QString& text);

// Code page 932 bytes of a text.
QByteArray sjis(const QString& text);

class MainWindow;
// The main window, wired to its windows and started as the program starts it, not yet shown.
MainWindow* startMainWindow();
// The main window, loaded and shown as the program starts it; the test fails if it never appears
// or if the start-up that follows its first frame never finishes.
MainWindow* showMainWindow();
// Waits until the start-up that follows the main window's first frame is done; the test fails if
// it never is.
void waitForStartUp(MainWindow* main);

// Unloads every loaded window and lets deferred deletions run.
void unloadAllWindows();

// Makes every message box, beep and editor launch that no spy expects harmless, and fails the
// test on a box or an editor launch.
void installUnexpectedBoxGuard();
