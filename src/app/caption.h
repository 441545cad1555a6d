// The main window's caption, from the chosen limit.
#pragma once

#include "app/carrier.h"

#include <QString>
#include <cstdint>
#include <optional>

// "Korinto - 文字数制限なし", "Korinto - 任意(NBytesまで)" or "Korinto for NAME(NBytesまで)",
// where N is the limit doubled in 16 bits.
QString mainWindowCaption(const Carrier& carrier, std::int16_t maxCharacters);

// maxCharacters doubled in 16-bit arithmetic, as the caption and the limit use it.
std::int16_t byteLimit(std::int16_t maxCharacters);

// The byte limit in force: none when the carrier sets no limit, else maxCharacters doubled.
std::optional<int> activeByteLimit(const Carrier& carrier, std::int16_t maxCharacters);
