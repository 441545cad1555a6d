// The main window's caption, from the chosen limit.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <optional>

// "Korinto - 文字数制限なし", "Korinto - 任意(NBytesまで)" or "Korinto for NAME(NBytesまで)",
// where N is the limit doubled in 16 bits.
QString mainWindowCaption(const QString& carrier, std::int16_t maxCharacters);

// maxCharacters doubled in 16-bit arithmetic, as the caption and the limit use it.
std::int16_t byteLimit(std::int16_t maxCharacters);

// The byte limit in force: none for "NoLimit" (exactly), else maxCharacters doubled.
std::optional<int> activeByteLimit(QStringView carrier, std::int16_t maxCharacters);
