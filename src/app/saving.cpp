// Atomic saves with a message on failure.
#include "app/saving.h"

#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QDir>

QString saveFailureMessage(const QString& path) {
    return QStringLiteral("次のファイルを保存できませんでした。\n") +
           QDir::toNativeSeparators(path);
}

bool saveOrReport(const QString& path, const QByteArray& content) {
    if (textfile::replace(path, content)) return true;
    ui::messageBox(saveFailureMessage(path), QStringLiteral("Korinto - エラー"));
    return false;
}
