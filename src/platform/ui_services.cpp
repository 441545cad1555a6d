// The message box, beep, clipboard and editor, with their test seams.
#include "platform/ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace ui {
namespace {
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
} // namespace

void messageBox(const QString& text, const QString& title) {
    if (messageHook()) {
        messageHook()(text, title);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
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
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        messageBox(QStringLiteral("次のファイルを開くプログラムが見つかりません。\n") + path +
                   QStringLiteral("\n\nxdg-utils がインストールされているか確かめてください。"));
}

void setMessageBoxHook(MessageBoxHook hook) {
    messageHook() = std::move(hook);
}
void setBeepHook(std::function<void()> hook) {
    beepHook() = std::move(hook);
}
void setEditorHook(std::function<void(const QString&)> hook) {
    editorHook() = std::move(hook);
}

} // namespace ui
