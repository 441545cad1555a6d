// UTF-8 copies of the program's code page 932 files for the desktop's editor, in a private
// temporary folder.
#include "platform/readable_copy.h"

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>

namespace readablecopy {
namespace {

std::unique_ptr<QTemporaryDir>& folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

bool write(const QString& copy, const QByteArray& content) {
    // A copy made before is read-only; it gives way to the new one.
    if (QFileInfo::exists(copy) && !QFile::remove(copy)) return false;
    QFile out(copy);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    const bool written = out.write(content) == content.size() && out.flush();
    out.close();
    return written && out.setPermissions(QFileDevice::ReadOwner);
}

} // namespace

std::optional<QString> make(const QString& path) {
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        const auto read = textfile::readBytes(path);
        if (!read) {
            ui::errorBox(QStringLiteral("次のファイルを読み込めませんでした。\n") + path);
            return std::nullopt;
        }
        bytes = *read;
    }
    QString text = cp932::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::unique_ptr<QTemporaryDir>& dir = folder();
    if (!dir || !dir->isValid()) dir = std::make_unique<QTemporaryDir>();
    const QString copy = dir->isValid() ? dir->filePath(QFileInfo(path).fileName()) : QString();
    if (copy.isEmpty() || !write(copy, text.toUtf8())) {
        ui::errorBox(QStringLiteral("次のファイルの表示用の写しを作れませんでした。\n") + path);
        return std::nullopt;
    }
    return copy;
}

void removeAll() {
    folder().reset();
}

} // namespace readablecopy
