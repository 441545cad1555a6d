// Font substitution for the design family.
#include "platform/fonts.h"

#include <QStringList>

namespace fonts {

void installSubstitutions() {
    QFont::insertSubstitutions(QString::fromUtf16(designFamily),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
}

QFont japanese(double pointSize, bool bold) {
    QFont font(QString::fromUtf16(designFamily));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace fonts
