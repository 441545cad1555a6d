// Font substitution for the design family.
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace fonts {
namespace {
QStringList substitutes() {
    return {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")};
}
} // namespace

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
