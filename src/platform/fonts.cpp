// Font substitution for the design family.
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <system_error>

namespace fonts {
namespace {
QStringList substitutes() {
    return {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
}
} // namespace

std::future<void> readConfigurationAhead() {
    try {
        // fontconfig keeps the configuration it read for the process: Qt's own FcInit then
        // finds it made.
        return std::async(std::launch::async, [] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads it when it needs it.
        std::promise<void> none;
        none.set_value();
        return none.get_future();
    }
}

void installSubstitutions() {
    QFont::insertSubstitutions(QString::fromUtf16(designFamily), substitutes());
}

QString family() {
    static const QString resolved = [] {
        // One list of the installed families, compared by name: asking the database about each
        // candidate would run the font configuration's substitution rules for every name.
        const QStringList installed = QFontDatabase::families();
        const auto isInstalled = [&](const QString& name) {
            return installed.contains(name, Qt::CaseInsensitive);
        };
        const QString design = QString::fromUtf16(designFamily);
        if (isInstalled(design)) return design;
        for (const QString& candidate : substitutes())
            if (isInstalled(candidate)) return candidate;
        return design;
    }();
    return resolved;
}

QFont japanese(double pointSize, bool bold) {
    QFont font(family());
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace fonts
