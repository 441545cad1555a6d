// Reading with unreadable files remembered, and atomic saves with a message on failure.
#include "app/saving.h"

#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFileInfo>

namespace {
struct Unreadable {
    QStringList paths;
    qsizetype reported = 0;
};
Unreadable& unreadable() {
    static Unreadable files;
    return files;
}
} // namespace

std::optional<QByteArray> readKeptFile(const QString& path) {
    auto bytes = textfile::readBytes(path);
    if (!bytes && QFileInfo::exists(path) && !unreadable().paths.contains(path))
        unreadable().paths.append(path);
    return bytes;
}

void clearUnreadableFiles() {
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
