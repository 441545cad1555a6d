// The caption rule.
#include "app/caption.h"

namespace {

// A 16-bit setting holds the limit in full-width characters of two bytes; the bytes stay 16-bit.
constexpr std::uint16_t bytesPerCharacter = 2;

} // namespace

std::int16_t byteLimit(std::int16_t maxCharacters) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(maxCharacters) * bytesPerCharacter);
}

std::optional<int> activeByteLimit(const Carrier& carrier, std::int16_t maxCharacters) {
    if (!carrier.limitsInput()) return std::nullopt;
    return byteLimit(maxCharacters);
}

QString mainWindowCaption(const Carrier& carrier, std::int16_t maxCharacters) {
    const QString bytes = QString::number(byteLimit(maxCharacters));
    switch (carrier.kind()) {
    case Carrier::Kind::NoLimit:
        return QStringLiteral("Korinto - 文字数制限なし");
    case Carrier::Kind::Custom:
        return QStringLiteral("Korinto - 任意(") + bytes + QStringLiteral("Bytesまで)");
    case Carrier::Kind::Named:
        break;
    }
    return QStringLiteral("Korinto for ") + carrier.name() + u'(' + bytes +
           QStringLiteral("Bytesまで)");
}
