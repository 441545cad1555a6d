// Code page 932 (Shift_JIS) conversion and byte lengths, with glibc's iconv as the one truth.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace cp932 {

// Unicode to code page 932. A code point without a code page 932 form becomes one "?".
QByteArray encode(QStringView text);

// Code page 932 to Unicode. Each byte that does not start a valid character becomes U+FFFD;
// the rest decodes normally. valid, when given, tells whether every byte read.
QString decode(QByteArrayView bytes, bool* valid = nullptr);

// Number of bytes encode(text) would produce, without building it.
qsizetype byteLength(QStringView text);

// Bytes one code point takes (1 or 2); a code point without a code page 932 form takes 1.
int codePointLength(char32_t codePoint);

// Whether code page 932 can write the code point. Nothing outside the Basic Multilingual Plane
// can, nor a surrogate.
bool hasForm(char32_t codePoint);

} // namespace cp932
