// The program's folder: the executable's, or the user's data folder when that one is read-only.
#include "platform/app_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

const QString settingsName = QStringLiteral("korinto.ini");
// In the data folder: the folder the user was last told is in use.
const QString announcedName = QStringLiteral("korinto.folder");
constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;

// The file under this very name, when it is a regular one (never a link followed, never a pipe
// waited on); -1 otherwise.
int openRegular(const QString& path, int flags) {
    const int file =
        ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return -1;
    struct stat s = {};
    if (::fstat(file, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(file);
        return -1;
    }
    return file;
}

// When the settings file there was last written; nothing when there is none.
std::optional<timespec> settingsWritten(const QString& folder) {
    struct stat s = {};
    if (::lstat(QFile::encodeName(QDir(folder).filePath(settingsName)).constData(), &s) != 0 ||
        !S_ISREG(s.st_mode))
        return std::nullopt;
    return s.st_mtim;
}

bool notEarlier(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec >= b.tv_nsec;
}

// The data folder once it is there, this user's and private.
bool prepareUserFolder(const QString& own) {
    if (!QDir().mkpath(own)) return false;
    const QByteArray path = QFile::encodeName(own);
    struct stat s = {};
    if (::lstat(path.constData(), &s) != 0 || !S_ISDIR(s.st_mode)) return false;
    if (s.st_uid == ::geteuid() && (s.st_mode & 07777) != 0700) ::chmod(path.constData(), 0700);
    return canReplaceFilesIn(own);
}

// A whole copy or none: a start killed halfway leaves no cut file to be taken for the user's.
bool copyWhole(const QString& from, const QString& to) {
    const int source = openRegular(from, O_RDONLY);
    if (source < 0) return false;
    QSaveFile target(to);
    bool copied = target.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    while (copied) {
        const ssize_t n = ::read(source, chunk.data(), size_t(chunk.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        copied = target.write(chunk.constData(), n) == n;
    }
    ::close(source);
    if (!copied) {
        target.cancelWriting();
        return false;
    }
    // A copy would take the source's permissions; one from a read-only medium could not be saved
    // over.
    target.setPermissions(ownerOnly);
    return target.commit();
}

// Seeded once: a data folder that holds any of the files has been in use, and what it holds is
// the user's.
void seed(const QString& beside, const QString& own, const QStringList& names) {
    for (const QString& name : names) {
        struct stat s = {};
        if (::lstat(QFile::encodeName(QDir(own).filePath(name)).constData(), &s) == 0) return;
    }
    for (const QString& name : names)
        copyWhole(QDir(beside).filePath(name), QDir(own).filePath(name));
}

// Files of an older run, or put there by hand, become the user's alone like every new one.
void makePrivate(const QString& own, const QStringList& names) {
    for (const QString& name : names) {
        const int file = openRegular(QDir(own).filePath(name), O_RDONLY);
        if (file < 0) continue;
        struct stat s = {};
        if (::fstat(file, &s) == 0 && s.st_uid == ::geteuid() && (s.st_mode & 0077) != 0)
            ::fchmod(file, s.st_mode & 0700);
        ::close(file);
    }
}

// Whether the user is to be told that `used` is the folder now: both folders hold settings (so
// either could be taken for the user's), and the folder last told of was another one.
bool toAnnounce(const QString& beside, const QString& own, const QString& used) {
    if (!settingsWritten(beside) || !settingsWritten(own)) return false;
    const QString notePath = QDir(own).filePath(announcedName);
    const QByteArray note = QFile::encodeName(used) + '\n';
    if (const int file = openRegular(notePath, O_RDONLY); file >= 0) {
        QByteArray told(note.size() + 1, Qt::Uninitialized);
        const ssize_t n = ::read(file, told.data(), size_t(told.size()));
        ::close(file);
        if (n == note.size() && told.left(n) == note) return false;
    }
    QSaveFile written(notePath);
    if (written.open(QIODevice::WriteOnly) && written.write(note) == note.size()) {
        written.setPermissions(ownerOnly);
        written.commit();
    }
    return true;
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

Choice choose(const QStringList& seedFiles, const std::function<Claim(const QString&)>& claim) {
    using Outcome = Choice::Outcome;
    const QString beside = executableFolder();
    const QString own = userDataFolder();
    const bool besideWritable = canReplaceFilesIn(beside);
    const auto besideSettings = settingsWritten(beside);
    const auto ownSettings = settingsWritten(own);
    // Once the data folder has been used, its files are not left for older ones beside the
    // executable because that folder can be written again.
    const bool ownIsLater =
        besideSettings && ownSettings && notEarlier(*ownSettings, *besideSettings);
    if (besideWritable && !ownIsLater) {
        switch (claim(beside)) {
        case Claim::Taken:
            chosen() = beside;
            return {Outcome::Chosen, beside, toAnnounce(beside, own, beside)};
        case Claim::HeldByRun:
            return {Outcome::HeldByRun, beside, false};
        case Claim::Unusable:
            break; // as if the folder could not be written
        }
    }
    if (!prepareUserFolder(own)) {
        // No folder can be written at all: the executable's stays the folder.
        switch (claim(beside)) {
        case Claim::Taken:
            chosen() = beside;
            return {Outcome::Chosen, beside, false};
        case Claim::HeldByRun:
            return {Outcome::HeldByRun, beside, false};
        case Claim::Unusable:
            return {Outcome::LockUnusable, beside, false};
        }
    }
    // Everything written in the data folder, the lock first, is the user's alone.
    ::umask(0077);
    switch (claim(own)) {
    case Claim::Taken:
        break;
    case Claim::HeldByRun:
        return {Outcome::HeldByRun, own, false};
    case Claim::Unusable:
        return {Outcome::LockUnusable, own, false};
    }
    // Under the lock, so that two first starts never both seed, nor one save over the other's
    // copies.
    seed(beside, own, seedFiles);
    makePrivate(own, QStringList(seedFiles) << announcedName);
    chosen() = own;
    return {Outcome::Chosen, own, besideWritable && toAnnounce(beside, own, own)};
}

void setOverride(const QString& folder) {
    override_() = folder;
}

} // namespace appdir
