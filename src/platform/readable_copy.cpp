// UTF-8 copies of the program's code page 932 files for the desktop's editor, in a private
// temporary folder.
#include "platform/readable_copy.h"

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace readablecopy {
namespace {

// The copies' folder is named for the run that made it, so that a later run can tell a crashed
// run's folder from a live one's (another folder's program may be running).
const QString folderPrefix = QStringLiteral("korinto-copies-");

std::unique_ptr<QTemporaryDir>& folder() {
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}

std::unique_ptr<QTemporaryDir> makeFolder() {
    return std::make_unique<QTemporaryDir>(
        QDir(QDir::tempPath())
            .filePath(folderPrefix + QString::number(QCoreApplication::applicationPid()) +
                      QStringLiteral("-XXXXXX")));
}

bool isRunning(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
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

// The run a folder of copies was made by, when the name is one such a run gives:
// prefix, process id, "-", six letters or digits. Read by hand: a regular expression here would
// bring the matcher and its compiled code into memory for this one look at the folder.
std::optional<pid_t> runOfCopies(QStringView name) {
    if (!name.startsWith(folderPrefix)) return std::nullopt;
    name = name.mid(folderPrefix.size());
    const qsizetype dash = name.indexOf(u'-');
    if (dash <= 0 || name.size() - dash - 1 != 6) return std::nullopt;
    const auto isAsciiDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const auto isAsciiAlnum = [&](QChar c) {
        return isAsciiDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    const QStringView digits = name.left(dash);
    const QStringView suffix = name.mid(dash + 1);
    if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit) ||
        !std::all_of(suffix.begin(), suffix.end(), isAsciiAlnum))
        return std::nullopt;
    bool ok = false;
    const pid_t pid = pid_t(digits.toLongLong(&ok));
    if (!ok || pid <= 0) return std::nullopt;
    return pid;
}

} // namespace

std::optional<QString> make(const QString& path) {
    textfile::Opened how = textfile::Opened::Missing;
    const QByteArray bytes =
        textfile::readBytes(path, textfile::anySize, &how).value_or(QByteArray());
    if (how != textfile::Opened::Regular && how != textfile::Opened::Missing) {
        ui::errorBox(QStringLiteral("次のファイルを読み込めませんでした。\n") + path);
        return std::nullopt;
    }
    QString text = cp932::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    std::unique_ptr<QTemporaryDir>& dir = folder();
    if (!dir || !dir->isValid()) dir = makeFolder();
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

void removeLeftovers() {
    const QDir temp(QDir::tempPath());
    for (const QString& name : temp.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const std::optional<pid_t> pid = runOfCopies(name);
        if (!pid || isRunning(*pid)) continue;
        const QString path = temp.filePath(name);
        // The user's own folder, not a link planted in a shared temporary folder.
        struct stat st = {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::getuid())
            continue;
        QDir(path).removeRecursively();
    }
}

} // namespace readablecopy
