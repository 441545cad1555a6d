// Code page 932 through glibc iconv, and tables of lengths and characters filled from it.
#include "platform/codepage.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace cp932 {
namespace {

// One converter per direction, opened once; the program is single-threaded.
class Converter {
public:
    Converter(const char* to, const char* from)
        : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }
    void reset() { iconv(cd_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t cd_;
};

Converter& toCp932() {
    static Converter c("CP932", "UTF-16LE");
    return c;
}

Converter& fromCp932() {
    static Converter c("UTF-16LE", "CP932");
    return c;
}

bool isHigh(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Code units of the code point starting at text[i].
qsizetype unitsAt(QStringView text, qsizetype i) {
    if (isHigh(text[i].unicode()) && i + 1 < text.size() && isLow(text[i + 1].unicode())) return 2;
    return 1;
}

// What the converter makes of each code point of the Basic Multilingual Plane, asked the first
// time a text uses it: 0 means "not yet known", 1 and 2 the bytes of its form, noForm the one "?"
// written in its place. A Japanese text uses a few hundred code points, scattered over dozens of
// blocks of 256.
constexpr std::uint8_t noForm = 3;

std::array<std::uint8_t, 0x10000>& formTable() {
    static std::array<std::uint8_t, 0x10000> table{};
    return table;
}

std::uint8_t measureWithIconv(char16_t unit) {
    if (isHigh(unit) || isLow(unit)) return noForm; // a lone surrogate is written as "?"
    Converter& c = toCp932();
    if (!c.ok()) return unit < 0x80 ? 1 : 2;
    c.reset();
    char16_t in[1] = {unit};
    char out[8];
    char* inPtr = reinterpret_cast<char*>(in);
    size_t inLeft = sizeof(in);
    char* outPtr = out;
    size_t outLeft = sizeof(out);
    if (iconv(c.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return noForm;
    return sizeof(out) - outLeft == 2 ? 2 : 1;
}

inline std::uint8_t bmpForm(char16_t u) {
    if (u < 0x80) return 1;
    std::uint8_t& form = formTable()[u];
    if (!form) form = measureWithIconv(u);
    return form;
}

inline int bmpLength(char16_t u) {
    return bmpForm(u) == 2 ? 2 : 1;
}

// What the converter reads from one or two bytes, asked the first time a text uses them and
// kept: a table walk is many times faster than the converter's own loop. A zero entry is not yet
// known; no byte or pair reads as U+0000 but the byte 0x00, which ASCII covers.
constexpr char16_t leadByte = 0xFFFE;   // a single byte that starts a pair
constexpr char16_t unreadable = 0xFFFF; // no character starts here

// The code unit the converter gives for exactly these bytes, or unreadable when it gives none,
// more than one, or leaves a byte.
char16_t readWithIconv(const unsigned char* in, size_t length, bool* incomplete = nullptr) {
    Converter& c = fromCp932();
    if (!c.ok()) return unreadable;
    c.reset();
    char inBytes[2] = {char(in[0]), length > 1 ? char(in[1]) : '\0'};
    char16_t outUnits[4];
    char* inPtr = inBytes;
    size_t inLeft = length;
    char* outPtr = reinterpret_cast<char*>(outUnits);
    size_t outLeft = sizeof(outUnits);
    const size_t r = iconv(c.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    if (incomplete) *incomplete = r == static_cast<size_t>(-1) && errno == EINVAL;
    if (r == static_cast<size_t>(-1) || inLeft != 0 || sizeof(outUnits) - outLeft != 2)
        return unreadable;
    return outUnits[0];
}

char16_t singleByteUnit(unsigned char b) {
    static std::array<char16_t, 0x100> table{};
    char16_t& unit = table[b];
    if (!unit) {
        bool incomplete = false;
        unit = readWithIconv(&b, 1, &incomplete);
        if (unit == unreadable && incomplete) unit = leadByte;
    }
    return unit;
}

char16_t pairUnit(unsigned char lead, unsigned char trail) {
    static std::array<char16_t, 0x10000> table{};
    char16_t& unit = table[lead << 8 | trail];
    if (!unit) {
        const unsigned char in[2] = {lead, trail};
        unit = readWithIconv(in, 2);
    }
    return unit;
}

} // namespace

int codePointLength(char32_t codePoint) {
    if (codePoint > 0xFFFF) return 1; // nothing outside the BMP exists in code page 932
    return bmpLength(static_cast<char16_t>(codePoint));
}

bool hasForm(char32_t codePoint) {
    return codePoint <= 0xFFFF && bmpForm(static_cast<char16_t>(codePoint)) != noForm;
}

qsizetype byteLength(QStringView text) {
    qsizetype total = 0;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u < 0x80) {
            ++total;
        } else if (isHigh(u) && i + 1 < n && isLow(p[i + 1])) {
            ++total; // one "?" for the whole code point
            ++i;
        } else {
            total += bmpLength(u);
        }
    }
    return total;
}

QByteArray encode(QStringView text) {
    QByteArray out;
    out.reserve(text.size() * 2);
    Converter& c = toCp932();
    if (!c.ok()) {
        for (QChar ch : text)
            out.append(ch.unicode() < 0x80 ? char(ch.unicode()) : '?');
        return out;
    }
    c.reset();
    qsizetype i = 0;
    const qsizetype n = text.size();
    char buffer[4096];
    while (i < n) {
        // Convert as far as possible in one call; stop at a code point with no form.
        char* inPtr = const_cast<char*>(reinterpret_cast<const char*>(text.utf16() + i));
        size_t inLeft = static_cast<size_t>(n - i) * 2;
        const size_t inStart = inLeft;
        char* outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t r = iconv(c.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<qsizetype>(sizeof(buffer) - outLeft));
        i += static_cast<qsizetype>((inStart - inLeft) / 2);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (a lone surrogate at the end): one "?" per code point.
            out.append('?');
            i += unitsAt(text, i);
            c.reset();
        }
    }
    return out;
}

QString decode(QByteArrayView bytes, bool* valid) {
    QString out(bytes.size(), Qt::Uninitialized); // no byte reads as more than one code unit
    char16_t* const first = reinterpret_cast<char16_t*>(out.data());
    char16_t* o = first;
    bool allRead = true;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        // Plain ASCII, most of a mail, eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, sizeof word);
            if (word & 0x8080808080808080u) break;
            for (int k = 0; k < 8; ++k)
                *o++ = p[i + k];
            i += 8;
        }
        if (i == n) break;
        const unsigned char b = p[i];
        if (b < 0x80) {
            *o++ = b;
            ++i;
            continue;
        }
        const char16_t single = singleByteUnit(b);
        if (single != leadByte) {
            allRead &= single != unreadable;
            *o++ = single == unreadable ? char16_t(0xFFFD) : single;
            ++i;
            continue;
        }
        const char16_t pair = i + 1 < n ? pairUnit(b, p[i + 1]) : unreadable;
        if (pair == unreadable) {
            allRead = false;
            *o++ = 0xFFFD; // for the lead byte alone; decoding resumes at the byte after it
            ++i;
            continue;
        }
        *o++ = pair;
        i += 2;
    }
    out.truncate(o - first);
    if (valid) *valid = allRead;
    return out;
}

} // namespace cp932
