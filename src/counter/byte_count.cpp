// Counting the body in code page 932 bytes. The editor's text is counted with one table lookup
// and one addition per code unit, so a large body counts at memory speed.
#include "counter/byte_count.h"

#include "platform/codepage.h"

#include <algorithm>
#include <cstdint>

qsizetype measuredByteCount(QStringView text, bool countLineBreaks) {
    const qsizetype bytes = cp932::byteLength(text);
    // CR LF pairs cannot overlap, so counting them is the same as one left-to-right removal.
    return countLineBreaks ? bytes : bytes - 2 * text.count(u"\r\n");
}

namespace {

// Each entry packs four counts into lanes of 16 bits: the unit's bytes in code page 932 (taken
// from the converter), whether it is a line break of the editor (U+2029 or U+2028, whose bytes
// are counted apart), whether it is a low surrogate, and whether the entry is known. Summing
// entries sums all four; a run of at most laneRun units cannot overflow a lane.
constexpr int laneBits = 16;
constexpr std::uint64_t laneMask = (std::uint64_t(1) << laneBits) - 1;
constexpr std::uint64_t known = std::uint64_t(1) << 3 * laneBits;
constexpr qsizetype laneRun = 1 << 13;

std::uint64_t entryFor(char32_t u) {
    const bool lineBreak = u == 0x2029 || u == 0x2028;
    const bool low = u >= 0xDC00 && u <= 0xDFFF;
    const std::uint64_t bytes = lineBreak ? 0 : std::uint64_t(cp932::codePointLength(u));
    return bytes | std::uint64_t(lineBreak) << laneBits | std::uint64_t(low) << 2 * laneBits |
           known;
}

// An entry is filled the first time a text uses its unit, so start-up asks the converter
// nothing and a text asks it once for each distinct unit. An entry not yet known is zero, so the
// table starts as zeroed memory that the system hands out only for the pages a text touches.
std::uint64_t unitTable[0x10000];

bool isHigh(char16_t u) {
    return (u & 0xFC00) == 0xD800;
}
bool isLow(char16_t u) {
    return (u & 0xFC00) == 0xDC00;
}

std::uint64_t sumRun(const std::uint64_t* table, const char16_t* p, qsizetype start,
                     qsizetype end) {
    std::uint64_t sum = 0;
    for (qsizetype i = start; i < end; ++i)
        sum += table[p[i]];
    return sum;
}

} // namespace

EditorCount editorCount(QStringView rawText) {
    const std::uint64_t* table = unitTable;
    const char16_t* p = rawText.utf16();
    const qsizetype n = rawText.size();
    qsizetype bytes = 0, breaks = 0;
    for (qsizetype start = 0; start < n; start += laneRun) {
        const qsizetype end = std::min(n, start + laneRun);
        std::uint64_t sum = sumRun(table, p, start, end);
        if (qsizetype(sum >> 3 * laneBits) != end - start) {
            for (qsizetype i = start; i < end; ++i)
                if (!(table[p[i]] & known)) unitTable[p[i]] = entryFor(p[i]);
            sum = sumRun(table, p, start, end);
        }
        bytes += qsizetype(sum & laneMask);
        breaks += qsizetype(sum >> laneBits & laneMask);
        if ((sum >> 2 * laneBits) & laneMask) {
            // A surrogate pair is one code point, one "?": its low half takes its byte back.
            for (qsizetype i = std::max<qsizetype>(start, 1); i < end; ++i)
                if (isLow(p[i]) && isHigh(p[i - 1])) --bytes;
        }
    }
    return {bytes, breaks};
}

qsizetype editorByteCount(QStringView rawText, bool countLineBreaks) {
    const EditorCount c = editorCount(rawText);
    return c.bytes + (countLineBreaks ? 2 * c.lineBreaks : 0);
}
