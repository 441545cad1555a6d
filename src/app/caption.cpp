// The caption rule.
#include "app/caption.h"

std::int16_t byteLimit(std::int16_t maxCharacters) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(maxCharacters) * 2u);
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
