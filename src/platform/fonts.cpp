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
        // Looked up in the list of installed families: asking the font system whether it has a
        // family it lacks sends it through fontconfig's whole substitution (milliseconds).
        const QStringList installed = QFontDatabase::families();
        const auto has = [&](const QString& f) {
            return installed.contains(f, Qt::CaseInsensitive);
        };
        const QString design = QString::fromUtf16(designFamily);
        if (has(design)) return design;
        for (const QString& candidate : substitutes())
            if (has(candidate)) return candidate;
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
