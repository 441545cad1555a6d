// The measured byte count.
#include "counter/byte_count.h"

#include "platform/codepage.h"

#include <QString>
#include <QTextBoundaryFinder>
#include <gtest/gtest.h>

namespace {

// Checks measuredByteCount, which takes text with CR LF breaks, and editorByteCount, which takes
// raw text with U+2029 and U+2028 as breaks, against code page 932 sizes. Tables of short strings
// hold their sums as literals, while the sweep over code points derives its sum from
// cp932::encode. Long strings then put characters across the counter's runs, and the last test
// holds startsNewCharacter against Qt's grapheme finder.
TEST(MeasuredByteCount, CountsCodePageBytesUnderTheLineBreakRule) {
    const struct {
        const char16_t* text;
        // Only a CR LF pair is a line break, worth 2 bytes when this is true and none when false.
        // A lone CR or LF costs 1 byte either way, so "\r\r\n\n" gives 1 + 0 + 1 = 2, or 4 with
        // breaks counted.
        bool countLineBreaks;
        qsizetype bytes;
    } cases[] = {
        {u"", false, 0},         {u"abc", false, 3},        {u"あいう", false, 6},
        {u"ｱｲｳ", false, 3},      {u"a\r\nb", false, 2},     {u"a\r\nb", true, 4},
        {u"\r\r\n\n", false, 2}, {u"\r\r\n\n", true, 4},    {u"a\rb\nc", false, 5},
        {u"\u301C", false, 2},   {u"\U0001F600", false, 2}, {u"①髙", false, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measuredByteCount(QString::fromUtf16(c.text), c.countLineBreaks), c.bytes)
            << QString::fromUtf16(c.text).toStdString() << " lines counted " << c.countLineBreaks;
}

TEST(EditorByteCount, ParagraphAndLineSeparatorsAreCrLf) {
    const QString raw = QString::fromUtf16(u"あ\u2029b\u2028c");
    // The kana takes 2 bytes, b and c take 1 each. Counting the two separators adds 2 each, hence
    // 8 below.
    EXPECT_EQ(editorByteCount(raw, false), 4);
    EXPECT_EQ(editorByteCount(raw, true), 8);
}

TEST(MeasuredByteCount, ACharacterWithoutACodePageFormCountsTwoBytes) {
    const struct {
        const char* name;
        const char16_t* text;
        bool countLineBreaks;
        // A user-perceived character costs 2 as a whole once a part of it has no form: e with
        // U+0301 is 2, not 1 + 2. The mixed case sums 4 + 2 + 4 + 2 + 2 + 3 = 17, its fifth term
        // being the line break.
        qsizetype bytes;
    } cases[] = {
        {"emoji", u"\U0001F600", false, 2},
        {"emoji between letters", u"a\U0001F600b", false, 4},
        {"zwj sequence", u"\U0001F468\u200D\U0001F469\u200D\U0001F467", false, 2},
        {"flag", u"\U0001F1EF\U0001F1F5", false, 2},
        {"two flags", u"\U0001F1EF\U0001F1F5\U0001F1FA\U0001F1F8", false, 4},
        {"a lone regional indicator", u"\U0001F1EF", false, 2},
        {"variation selector on an emoji", u"\u2764\uFE0F", false, 2},
        {"keycap", u"1\uFE0F\u20E3", false, 2},
        {"kanji outside the code page", u"\U00020BB7野家", false, 6},
        {"latin letter without a form", u"\u00E9", false, 2},
        {"combining mark after a letter", u"e\u0301", false, 2},
        {"two combining marks after a letter", u"e\u0301\u0308", false, 2},
        {"combining mark after a full-width character", u"\u3042\u0301", false, 2},
        {"variation selector after a code page symbol", u"\u266A\uFE0F", false, 2},
        {"combining dakuten after half-width katakana", u"\uFF76\u3099", false, 2},
        {"half-width voiced mark stays two code page bytes", u"\uFF76\uFF9E", false, 2},
        {"half-width voiced mark joins an emoji", u"\U0001F600\uFF9E", false, 2},
        {"combining mark at the start", u"\u0301a", false, 3},
        {"line breaks part characters", u"\U0001F600\r\n\u0301\r\n", false, 4},
        {"line breaks counted", u"\U0001F600\r\n\u0301\r\n", true, 8},
        {"lone line feed before a mark", u"a\n\u0301", false, 4},
        {"mixed", u"件名\U0001F600です\u2764\uFE0F\r\nabc", true, 17},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(measuredByteCount(text, c.countLineBreaks), c.bytes) << c.name;
        QString raw = text;
        // Only whole pairs become paragraph separators; a lone line feed stays in the raw text and
        // still costs its byte.
        raw.replace(QLatin1String("\r\n"), QString(QChar(0x2029)));
        EXPECT_EQ(editorByteCount(raw, c.countLineBreaks), c.bytes) << c.name << " (editor)";
    }
}

TEST(MeasuredByteCount, AgreesWithTheConverterForEveryCodePoint) {
    // Each code point on a line of its own is a character of its own.
    QString all;
    qsizetype expected = 0;
    for (char32_t u = 1; u < 0x10000; ++u) {
        // Surrogates get their own check below. The other four are breaks, or would form one with
        // the line feed appended next.
        if (QChar::isSurrogate(u) || u == 0x2028 || u == 0x2029 || u == u'\r' || u == u'\n')
            continue;
        const QChar c{char16_t(u)};
        all.append(c).append(u'\n');
        // The 1 is the lone line feed: "a" adds 2, a kana 3, and a code point without a form 2 + 1
        // = 3.
        expected += (cp932::hasForm(u) ? cp932::encode(QString(c)).size() : 2) + 1;
    }
    EXPECT_EQ(measuredByteCount(all, true), expected);
    EXPECT_EQ(editorByteCount(all, true), expected);
    // Surrogates, paired and lone, in every order the pairing rule can meet: a pair is a
    // character without a form, a lone half the one "?" it is written as.
    const char16_t hi = 0xD83D, lo = 0xDE00;
    // Pairing runs from the left: pair, lone low, lone high, pair, "a", lone high, so 2 + 1 + 1 +
    // 2 + 1 + 1 = 8.
    const QString odd =
        QString::fromUtf16(std::u16string({hi, lo, lo, hi, hi, lo, u'a', hi}).c_str());
    EXPECT_EQ(measuredByteCount(odd, true), 8);
    EXPECT_EQ(editorByteCount(odd, true), 8);
}

TEST(MeasuredByteCount, CharactersAcrossTheCountersRunsCountOnce) {
    // The counter sums runs of 8192 code units; a character may start in one and end in the next.
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // A family is 8 code units long. Starting at 8185, 8188 or 8191 it has a surrogate pair split
    // at unit 8192; starting at 8192 it opens the second run.
    for (const qsizetype before : {8185, 8188, 8191, 8192}) {
        const QString text = QString(before, u'a') + family + family + QString(9000, u'\u3042');
        // Each letter is 1 byte, each family 2 and each of the 9000 kana 2.
        EXPECT_EQ(editorByteCount(text, false), before + 4 + 18000) << before;
    }
    // 20000 code units without a break or a letter, so nothing between the flags restarts the
    // pairing of regional indicators from one run to the next.
    const QString manyFlags = QString::fromUtf16(u"\U0001F1EF\U0001F1F5").repeated(5000);
    EXPECT_EQ(editorByteCount(manyFlags, false), 10000);
}

TEST(StartsNewCharacter, HoldsForEveryCodePageCharacterAsTheSegmenterSeesIt) {
    // The counter looks for characters only around code points without a form, trusting that two
    // code page 932 characters are two user-perceived characters unless the second joins the
    // first. A newer Unicode that changes this shows here.
    const auto boundaryInside = [](const QString& pair) {
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, pair);
        // Position 1 lies between the two characters only because both are single code units,
        // which the loop's upper bound ensures.
        finder.setPosition(1);
        return finder.isAtBoundary();
    };
    for (char32_t u = 0x20; u < 0x10000; ++u) {
        if (QChar::isSurrogate(u) || !cp932::hasForm(u) || u == 0x7F) continue;
        const QChar c{char16_t(u)};
        EXPECT_EQ(boundaryInside(QString(u'a') + c), startsNewCharacter(u'a', u))
            << std::hex << unsigned(u);
        EXPECT_TRUE(boundaryInside(QString(c) + u'a')) << std::hex << unsigned(u);
        EXPECT_TRUE(startsNewCharacter(u, u'a')) << std::hex << unsigned(u);
    }
    EXPECT_FALSE(startsNewCharacter(u'\r', u'\n'));
    EXPECT_TRUE(startsNewCharacter(0x1F600, u'\n'));
    // False does not mean that the two form one character: "a", emoji, "b" counts 4 above. It
    // means that the boundary cannot be taken for granted.
    EXPECT_FALSE(startsNewCharacter(u'a', 0x1F600));
}

} // namespace
