// The program's folder: the executable's, or the user's data folder when that one is read-only.
#include "platform/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace appdir {
namespace {
QString& override_() {
    static QString value;
    return value;
}
QString& chosen() {
    static QString value;
    return value;
}
} // namespace

QString path() {
    if (!override_().isEmpty()) return override_();
    if (!chosen().isEmpty()) return chosen();
    return executableFolder();
}

QString executableFolder() {
    if (!override_().isEmpty()) return override_();
    return QCoreApplication::applicationDirPath();
}

QString userDataFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/korinto");
}

bool canReplaceFilesIn(const QString& folder) {
    // Saves replace a file by renaming a new one over it, so what counts is whether a file can be
    // created in the folder, not whether the folder looks writable.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".korinto-probe-XXXXXX")));
    return probe.open();
}

bool choose(const QStringList& seedFiles) {
    const QString beside = executableFolder();
    if (canReplaceFilesIn(beside)) {
        chosen() = beside;
        return true;
    }
    const QString own = userDataFolder();
    const bool created = !QFileInfo::exists(own);
    if (!QDir().mkpath(own) || !canReplaceFilesIn(own)) return false;
    if (created) {
        for (const QString& name : seedFiles) {
            const QString from = QDir(beside).filePath(name);
            const QString to = QDir(own).filePath(name);
            // A copy takes the source's permissions; one from a read-only medium could not be
            // saved over.
            if (QFileInfo(from).isFile() && QFile::copy(from, to))
                QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
    chosen() = own;
    return true;
}

void setOverride(const QString& folder) {
    override_() = folder;
}

} // namespace appdir
