// The caption rule.
#include "app/caption.h"

std::int16_t byteLimit(std::int16_t maxCharacters) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(maxCharacters) * 2u);
}

std::optional<int> activeByteLimit(QStringView carrier, std::int16_t maxCharacters) {
    if (carrier == u"NoLimit") return std::nullopt;
    return byteLimit(maxCharacters);
}

QString mainWindowCaption(const QString& carrier, std::int16_t maxCharacters) {
    const QString bytes = QString::number(byteLimit(maxCharacters));
    if (carrier == u"NoLimit") return QStringLiteral("Korinto - 文字数制限なし");
    if (carrier == u"Option")
        return QStringLiteral("Korinto - 任意(") + bytes + QStringLiteral("Bytesまで)");
    return QStringLiteral("Korinto for ") + carrier + u'(' + bytes + QStringLiteral("Bytesまで)");
}
