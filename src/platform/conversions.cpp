// Text to number and truth-value conversions shared by the settings file and the dialogs.
#include "platform/conversions.h"

#include <QString>
#include <cmath>
#include <limits>

namespace convert {
namespace {

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Rounding comes before the range check, so for 16 bits "32767.4" gives 32767, while "32767.5"
// goes to the even 32768 and yields nothing.
template <typename Int> std::optional<Int> toInteger(QStringView text) {
    const auto number = toNumber(text);
    if (!number) return std::nullopt;
    const double rounded = roundHalfEven(*number);
    // The limits of both integer types in use are exact as doubles. The check has to precede the
    // cast, which is undefined for a value out of range.
    if (rounded < double(std::numeric_limits<Int>::min()) ||
        rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(rounded);
}

} // namespace

// Follows the thread's current rounding mode. In the default one 2.5 gives 2 and 3.5 gives 4.
double roundHalfEven(double value) {
    return std::nearbyint(value);
} // default mode: to even

std::optional<double> toNumber(QStringView text) {
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    const QStringView core = text.mid(i, end - i);
    if (core.isEmpty()) return std::nullopt;
    qsizetype p = 0;
    if (core[p] == u'+' || core[p] == u'-') ++p;
    // Counts digits on both sides of the point together, so "5." and ".5" pass the scan while "+"
    // and "." do not.
    qsizetype digits = 0;
    while (p < core.size() && isDigit(core[p]))
        ++p, ++digits;
    if (p < core.size() && core[p] == u'.') {
        ++p;
        while (p < core.size() && isDigit(core[p]))
            ++p, ++digits;
    }
    if (digits == 0 || p != core.size()) return std::nullopt;
    bool ok = false;
    const double value = core.toString().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int16_t> toInt16(QStringView text) {
    return toInteger<std::int16_t>(text);
}
std::optional<std::int32_t> toInt32(QStringView text) {
    return toInteger<std::int32_t>(text);
}

std::optional<bool> toBoolean(QStringView text) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.compare(u"True", Qt::CaseInsensitive) == 0) return true;
    if (trimmed.compare(u"False", Qt::CaseInsensitive) == 0) return false;
    // The number is not rounded first, so "0.4" is true.
    const auto number = toNumber(text);
    if (!number) return std::nullopt;
    return *number != 0.0;
}

// Blanks are dropped even between digits: "1 2.5kg" collects "12.5" and stops at the k. A second
// point or a late sign also ends the number, so "1.2.3" gives 1.2.
double leadingNumber(QStringView text) {
    QString digits;
    bool seenSign = false, seenDigit = false, seenPoint = false;
    for (QChar c : text) {
        if (isBlank(c)) continue;
        if ((c == u'+' || c == u'-') && !seenSign && !seenDigit && !seenPoint) {
            seenSign = true;
        } else if (isDigit(c)) {
            seenDigit = true;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
        digits.append(c);
    }
    if (!seenDigit) return 0.0;
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

const char* booleanText(bool value) {
    return value ? "True" : "False";
}

} // namespace convert
