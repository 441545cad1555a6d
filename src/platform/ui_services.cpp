// The message box, beep, clipboard and editor, with their test seams.
#include "platform/ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QUrl>
#include <cstdio>

namespace ui {
namespace {
// The hooks live inside functions, so each is built at its first use, whatever the order of static
// initialisation. An empty one means the real effect.
MessageBoxHook& messageHook() {
    static MessageBoxHook hook;
    return hook;
}
std::function<void()>& beepHook() {
    static std::function<void()> hook;
    return hook;
}
std::function<void(const QString&)>& editorHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
struct OpenBoxes {
    // An entry turns null by itself when its box is deleted, for example along with its parent
    // window.
    QList<QPointer<QMessageBox>> shown; // oldest first
    bool dismissed = false;
};
OpenBoxes& openBoxes() {
    static OpenBoxes boxes;
    return boxes;
}
} // namespace

void messageBox(const QString& text, const QString& title) {
    // Tested before the hook, so while boxes are held back a hook does not receive the text
    // either.
    if (openBoxes().dismissed) {
        std::fprintf(stderr, "korinto: %s: %s\n", title.toLocal8Bit().constData(),
                     text.toLocal8Bit().constData());
        return;
    }
    if (messageHook()) {
        messageHook()(text, title);
        return;
    }
    // On the heap and guarded: whatever its parent window does meanwhile, the box is deleted
    // once, here.
    const QPointer<QMessageBox> box = new QMessageBox(
        QMessageBox::NoIcon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    openBoxes().shown.append(box);
    // Runs a nested event loop, so further boxes can open, dismissMessageBoxes() can run, or the
    // parent can delete this box before it returns.
    box->exec();
    openBoxes().shown.removeAll(box);
    // Clears the entries of other boxes that were deleted meanwhile.
    openBoxes().shown.removeAll(nullptr);
    // Null when the parent has already deleted the box, and deleting null does nothing.
    delete box.data();
}

void dismissMessageBoxes() {
    OpenBoxes& boxes = openBoxes();
    // Walks a copy, so that a change to the shared list while a box closes cannot upset the
    // iterators.
    const QList<QPointer<QMessageBox>> shown = boxes.shown;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (*it) {
            // The rest of what the interrupted code would show is held back with it.
            boxes.dismissed = true;
            (*it)->done(QMessageBox::Ok);
        }
}

void releaseMessageBoxes() {
    openBoxes().dismissed = false;
}

void errorBox(const QString& text) {
    messageBox(text, QStringLiteral("Korinto - エラー"));
}

void beep() {
    if (beepHook()) {
        beepHook()();
        return;
    }
    QApplication::beep();
}

void setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void openInEditor(const QString& path) {
    if (editorHook()) {
        editorHook()(path);
        return;
    }
    // The failure is told through messageBox(), so the message hook and the holding back apply to
    // it too.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messageBox(QStringLiteral("次のファイルを開くプログラムが見つかりません。\n") + path +
                   QStringLiteral("\n\nxdg-utils がインストールされているか確かめてください。"));
}

void setMessageBoxHook(MessageBoxHook hook) {
    // Passing an empty function brings the real message box back.
    messageHook() = std::move(hook);
}
void setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}
void setEditorHook(std::function<void(const QString&)> hook) {
    editorHook() = std::move(hook);
}

} // namespace ui
