// A small file system of a test's own (tmpfs, mounted as root), for disks that really fill up.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

// A small file system of the test's own, mounted in a temporary folder and always unmounted.
class SmallFileSystem {
public:
    SmallFileSystem() {
        if (::geteuid() != 0 || !base_.isValid()) return;
        path_ = base_.filePath("fs");
        if (!QDir().mkdir(path_)) return;
        mounted_ = ::mount("tmpfs", path_.toLocal8Bit().constData(), "tmpfs", 0,
                           "size=256m,mode=0755") == 0;
    }
    ~SmallFileSystem() {
        if (!mounted_) return;
        const QByteArray p = path_.toLocal8Bit();
        if (::umount2(p.constData(), 0) != 0) ::umount2(p.constData(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    QString path() const { return path_; }
    QString file(const QString& name) const { return QDir(path_).filePath(name); }

    // Shrinks the file system to what it holds now plus the given room.
    bool leaveRoom(qint64 bytes) {
        struct statvfs s = {};
        if (::statvfs(path_.toLocal8Bit().constData(), &s) != 0) return false;
        const qint64 used = qint64(s.f_blocks - s.f_bfree) * qint64(s.f_frsize);
        return remount(QStringLiteral("size=%1").arg(used + bytes).toLatin1());
    }
    bool makeReadOnly() { return remount("ro", MS_RDONLY); }

private:
    bool remount(const QByteArray& options, unsigned long flags = 0) {
        return ::mount(nullptr, path_.toLocal8Bit().constData(), nullptr, MS_REMOUNT | flags,
                       options.constData()) == 0;
    }
    QTemporaryDir base_;
    QString path_;
    bool mounted_ = false;
};
