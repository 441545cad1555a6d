// Whether a benchmark's run wrote a file anew: its identity and time before and after.
#pragma once

#include <QString>
#include <sys/stat.h>

namespace benchfile {

// The file's identity and time: a file replaced or written again shows a new one.
struct Stamp {
    ino_t inode = 0;
    timespec modified{};
    bool operator==(const Stamp& o) const {
        return inode == o.inode && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec;
    }
};
Stamp stampOf(const QString& path) {
    struct stat st {};
    if (stat(path.toLocal8Bit().constData(), &st) != 0) return {};
    return {st.st_ino, st.st_mtim};
}

} // namespace benchfile
