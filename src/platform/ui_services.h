// The few services of the desktop the program uses: the message box, the beep, the clipboard and
// the text editor, each behind one function whose effect a test can observe.
#pragma once

#include <QString>
#include <functional>

namespace ui {

// An OK-only message box without an icon.
void messageBox(const QString& text, const QString& title = QStringLiteral("Korinto"));

// The same box under the title every error of the program shows.
void errorBox(const QString& text);

// The shut-down's first step: every open message box is closed, newest first. When one was open,
// a box the interrupted code asks for next is written to standard error instead of waiting for
// a user who is leaving, until releaseMessageBoxes(), which the shut-down itself calls: what it
// finds is shown again.
void dismissMessageBoxes();
void releaseMessageBoxes();

// The system beep.
void beep();

// Plain text on the clipboard.
void setClipboardText(const QString& text);

// Opens a file in the desktop's text editor without waiting; the path is passed whole. When the
// desktop has no way to open files (no launcher installed), a message box says so.
void openInEditor(const QString& path);

// Test seams: while a hook is set it replaces the real effect.
using MessageBoxHook = std::function<void(const QString& text, const QString& title)>;
void setMessageBoxHook(MessageBoxHook hook);
void setBeepHook(std::function<void()> hook);
void setEditorHook(std::function<void(const QString& path)> hook);

} // namespace ui
