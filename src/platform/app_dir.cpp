// The executable's folder, overridable for tests.
#include "platform/app_dir.h"

#include <QCoreApplication>

namespace appdir {
namespace {
QString& override_() {
    static QString value;
    return value;
}
} // namespace

QString path() {
    if (!override_().isEmpty()) return override_();
    return QCoreApplication::applicationDirPath();
}

void setOverride(const QString& folder) {
    override_() = folder;
}

} // namespace appdir
