// Conversions of text to numbers and truth values, as the settings file and the dialogs read them.
#pragma once

#include <QStringView>
#include <cstdint>
#include <optional>

namespace convert {

// Rounds to the nearest whole number, a half going to the even neighbour.
double roundHalfEven(double value);

// An optionally signed decimal number with an optional fraction, blanks allowed around it;
// nothing else. The number itself, unrounded.
std::optional<double> toNumber(QStringView text);

// toNumber, rounded half to even, when the result fits in 16 signed bits.
std::optional<std::int16_t> toInt16(QStringView text);

// toNumber, rounded half to even, when the result fits in 32 signed bits.
std::optional<std::int32_t> toInt32(QStringView text);

// "True" or "False" in any letter case, or a number (0 is False, anything else True).
std::optional<bool> toBoolean(QStringView text);

// The number a text begins with: blanks are skipped, an optional sign, digits and a fraction are
// read up to the first character that cannot continue the number; 0 when there is none.
double leadingNumber(QStringView text);

// "True" or "False".
const char* booleanText(bool value);

} // namespace convert
