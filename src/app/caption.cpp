// The caption rule.
#include "app/caption.h"

std::int16_t byteLimit(std::int16_t maxString) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(maxString) * 2u);
}

QString mainWindowCaption(const QString& terminal, std::int16_t maxString) {
    const QString bytes = QString::number(byteLimit(maxString));
    if (terminal == u"NoLimit") return QStringLiteral("Korinto - 文字数制限なし");
    if (terminal == u"Option") return QStringLiteral("Korinto - 任意(") + bytes + QStringLiteral("Bytesまで)");
    return QStringLiteral("Korinto for ") + terminal + u'(' + bytes + QStringLiteral("Bytesまで)");
}
