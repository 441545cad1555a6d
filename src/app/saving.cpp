// Reading with unreadable files remembered, and atomic saves with a message on failure.
#include "app/saving.h"

#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QDir>

namespace {
struct Unreadable {
    QStringList paths;
    // Index of the first path not yet shown to the user; it never exceeds the length of paths.
    qsizetype reported = 0;
};
Unreadable& unreadable() {
    static Unreadable files;
    return files;
}
} // namespace

std::optional<QByteArray> readKeptFile(const QString& path, qint64 maxSize) {
    textfile::Opened how = textfile::Opened::Missing;
    auto bytes = textfile::readBytes(path, maxSize, &how);
    // A missing file is not remembered, so a later saveOrReport may still create it.
    if (!bytes && how != textfile::Opened::Missing) rememberUnreadable(path);
    return bytes;
}

void rememberUnreadable(const QString& path) {
    // Each path is kept once, compared exactly as spelt, so a file read twice gets one error box.
    if (!unreadable().paths.contains(path)) unreadable().paths.append(path);
}

void clearUnreadableFiles() {
    // Resets the list and the count together; a count left behind would hide newly added files
    // from reportUnreadableFiles.
    unreadable() = {};
}

QString saveFailureMessage(const QString& path) {
    return QStringLiteral("次のファイルを保存できませんでした。\n") +
           QDir::toNativeSeparators(path);
}

QString readFailureMessage(const QString& path) {
    return QStringLiteral(
               "次のファイルを読み込めませんでした。この実行中の変更は保存されません。\n") +
           QDir::toNativeSeparators(path);
}

void reportUnreadableFiles() {
    Unreadable& files = unreadable();
    // The count moves on before the box opens and the size is read afresh each round, so a file
    // added meanwhile is still named, and none twice.
    while (files.reported < files.paths.size())
        ui::errorBox(readFailureMessage(files.paths[files.reported++]));
}

bool saveOrReport(const QString& path, const QByteArray& content) {
    // Writing over a file that could not be read would throw away what it holds.
    if (unreadable().paths.contains(path)) return false;
    if (textfile::replace(path, content)) return true;
    ui::errorBox(saveFailureMessage(path));
    return false;
}
