// Counting the body: code page 932 bytes, and two for each user-perceived character that code
// page 932 cannot write. The editor's text is counted with one table lookup and one addition per
// code unit, so a large body counts at memory speed; the text is cut into user-perceived
// characters only around a code unit that has no code page 932 form.
#include "counter/byte_count.h"

#include "platform/codepage.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <cstdint>

namespace {

// Each entry packs four counts into lanes of 16 bits: the unit's bytes in code page 932 (taken
// from the converter), whether it is a line break of the editor (U+2029 or U+2028, whose bytes
// are counted apart), whether it has no form (a surrogate is one half of a character without a
// form, or a lone one), and whether the entry is known. Summing entries sums all four; a run of at
// most laneRun units cannot overflow a lane.
constexpr int laneBits = 16;
constexpr std::uint64_t laneMask = (std::uint64_t(1) << laneBits) - 1;
constexpr std::uint64_t formless = std::uint64_t(1) << 2 * laneBits;
constexpr std::uint64_t known = std::uint64_t(1) << 3 * laneBits;
constexpr qsizetype laneRun = 1 << 13;

bool isEditorLineBreak(char32_t u) {
    return u == 0x2029 || u == 0x2028;
}

bool isLineBreak(char32_t u) {
    return u == u'\r' || u == u'\n' || isEditorLineBreak(u);
}

std::uint64_t entryFor(char16_t u) {
    const bool lineBreak = isEditorLineBreak(u);
    const bool noForm = !lineBreak && !cp932::hasForm(u);
    const std::uint64_t bytes = lineBreak ? 0 : std::uint64_t(cp932::codePointLength(u));
    return bytes | std::uint64_t(lineBreak) << laneBits | (noForm ? formless : 0) | known;
}

// An entry is filled the first time a text uses its unit, so start-up asks the converter
// nothing and a text asks it once for each distinct unit. An entry not yet known is zero, so the
// table starts as zeroed memory that the system hands out only for the pages a text touches.
std::uint64_t unitTable[0x10000];

// The unit's entry, filled now when a text uses it first.
std::uint64_t entryOf(char16_t u) {
    if (!(unitTable[u] & known)) unitTable[u] = entryFor(u);
    return unitTable[u];
}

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

qsizetype unitsAt(const char16_t* p, qsizetype n, qsizetype i) {
    return isHigh(p[i]) && i + 1 < n && isLow(p[i + 1]) ? 2 : 1;
}

char32_t codePointAt(const char16_t* p, qsizetype n, qsizetype i) {
    return unitsAt(p, n, i) == 2 ? QChar::surrogateToUcs4(p[i], p[i + 1]) : char32_t(p[i]);
}

// The first character boundary at or before i that holds whatever surrounds the text.
qsizetype characterStart(const char16_t* p, qsizetype n, qsizetype i) {
    while (i > 0) {
        const qsizetype before = i >= 2 && isLow(p[i - 1]) && isHigh(p[i - 2]) ? i - 2 : i - 1;
        if (startsNewCharacter(codePointAt(p, n, before), codePointAt(p, n, i))) break;
        i = before;
    }
    return i;
}

// The first such boundary after the code point at i.
qsizetype characterEnd(const char16_t* p, qsizetype n, qsizetype i) {
    for (;;) {
        const qsizetype next = i + unitsAt(p, n, i);
        if (next >= n || startsNewCharacter(codePointAt(p, n, i), codePointAt(p, n, next)))
            return std::min(next, n);
        i = next;
    }
}

// What counting p[start, end) by characters changes in the sum of its units' bytes: a character
// that holds a code point without a form is worth two bytes, whatever its units added up to.
qsizetype characterCorrection(const char16_t* p, qsizetype start, qsizetype end) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme,
                               reinterpret_cast<const QChar*>(p + start), end - start);
    qsizetype correction = 0;
    qsizetype from = start;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        to += start;
        qsizetype unitBytes = 0;
        bool noForm = false;
        for (qsizetype i = from; i < to; ++i) {
            // A character may reach into the next run, whose entries may not be filled yet.
            const std::uint64_t e = entryOf(p[i]);
            unitBytes += qsizetype(e & laneMask);
            // A lone surrogate is written as "?", one byte; a pair is a character without a form.
            if (isHigh(p[i]) && i + 1 < to && isLow(p[i + 1]))
                noForm = true;
            else if ((e & formless) && !isHigh(p[i]) && !isLow(p[i]))
                noForm = true;
        }
        if (noForm) correction += 2 - unitBytes;
        from = to;
    }
    return correction;
}

} // namespace

bool startsNewCharacter(char32_t previous, char32_t next) {
    if (isLineBreak(previous) || isLineBreak(next)) return !(previous == u'\r' && next == u'\n');
    // Of the characters code page 932 can write, only the half-width voiced sound marks join the
    // one before them, and none joins the one after it.
    return next != 0xFF9E && next != 0xFF9F && cp932::hasForm(previous) && cp932::hasForm(next);
}

qsizetype measuredByteCount(QStringView text, bool countLineBreaks) {
    const EditorCount c = editorCount(text);
    const qsizetype bytes = c.bytes + 2 * c.lineBreaks;
    // CR LF pairs cannot overlap, so counting them is the same as one left-to-right removal.
    return countLineBreaks ? bytes : bytes - 2 * text.count(u"\r\n");
}

EditorCount editorCount(QStringView rawText) {
    const std::uint64_t* table = unitTable;
    const char16_t* p = rawText.utf16();
    const qsizetype n = rawText.size();
    qsizetype bytes = 0, breaks = 0;
    qsizetype counted = 0; // the text before it has been counted by characters already
    for (qsizetype start = 0; start < n; start += laneRun) {
        const qsizetype end = std::min(n, start + laneRun);
        std::uint64_t sum = sumRun(table, p, start, end);
        if (qsizetype(sum >> 3 * laneBits) != end - start) {
            for (qsizetype i = start; i < end; ++i)
                entryOf(p[i]);
            sum = sumRun(table, p, start, end);
        }
        bytes += qsizetype(sum & laneMask);
        breaks += qsizetype(sum >> laneBits & laneMask);
        if (!((sum >> 2 * laneBits) & laneMask)) continue;
        for (qsizetype i = std::max(start, counted); i < end; ++i) {
            if (!(table[p[i]] & formless)) continue;
            const qsizetype from = characterStart(p, n, i);
            counted = characterEnd(p, n, i);
            bytes += characterCorrection(p, from, counted);
            i = counted - 1;
        }
    }
    return {bytes, breaks};
}

qsizetype editorByteCount(QStringView rawText, bool countLineBreaks) {
    const EditorCount c = editorCount(rawText);
    return c.bytes + (countLineBreaks ? 2 * c.lineBreaks : 0);
}
