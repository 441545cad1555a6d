// Code page 932 through glibc iconv; byte lengths come from a table filled from the same converter.
#include "platform/codepage.h"

#include <array>
#include <cerrno>
#include <cstdint>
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

QString decode(QByteArrayView bytes) {
    QString out;
    out.reserve(bytes.size());
    Converter& c = fromCp932();
    if (!c.ok()) {
        for (char b : bytes)
            out.append(QChar(static_cast<unsigned char>(b) < 0x80 ? b : 0xFFFD));
        return out;
    }
    c.reset();
    qsizetype i = 0;
    const qsizetype n = bytes.size();
    char16_t buffer[2048];
    while (i < n) {
        char* inPtr = const_cast<char*>(bytes.data() + i);
        size_t inLeft = static_cast<size_t>(n - i);
        const size_t inStart = inLeft;
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t r = iconv(c.get(), &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer),
                   static_cast<qsizetype>((sizeof(buffer) - outLeft) / 2));
        i += static_cast<qsizetype>(inStart - inLeft);
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append(QChar(0xFFFD)); // one per bad byte; decoding resumes at the next
            ++i;
            c.reset();
        }
    }
    return out;
}

} // namespace cp932
