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
        // Each candidate is asked for by name, in the font database the first text needs anyway;
        // listing every installed family would cost a string for each of them.
        const QString design = QString::fromUtf16(designFamily);
        if (QFontDatabase::hasFamily(design)) return design;
        for (const QString& candidate : substitutes())
            if (QFontDatabase::hasFamily(candidate)) return candidate;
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
