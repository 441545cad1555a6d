// The measured byte count.
#include "counter/byte_count.h"

#include "platform/codepage.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(MeasuredByteCount, CountsCodePageBytesUnderTheLineBreakRule) {
    const struct {
        const char16_t* text;
        bool countLineBreaks;
        qsizetype bytes;
    } cases[] = {
        {u"", false, 0},         {u"abc", false, 3},        {u"あいう", false, 6},
        {u"ｱｲｳ", false, 3},      {u"a\r\nb", false, 2},     {u"a\r\nb", true, 4},
        {u"\r\r\n\n", false, 2}, {u"\r\r\n\n", true, 4},    {u"a\rb\nc", false, 5},
        {u"\u301C", false, 2},   {u"\U0001F600", false, 1}, {u"①髙", false, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(measuredByteCount(QString::fromUtf16(c.text), c.countLineBreaks), c.bytes)
            << QString::fromUtf16(c.text).toStdString() << " lines counted " << c.countLineBreaks;
}

TEST(EditorByteCount, ParagraphAndLineSeparatorsAreCrLf) {
    const QString raw = QString::fromUtf16(u"あ\u2029b\u2028c");
    EXPECT_EQ(editorByteCount(raw, false), 4);
    EXPECT_EQ(editorByteCount(raw, true), 8);
}

TEST(MeasuredByteCount, AgreesWithTheConverterForEveryCodePoint) {
    QString all;
    for (char32_t u = 1; u < 0x10000; ++u)
        if (!QChar::isSurrogate(u) && u != 0x2028 && u != 0x2029) all.append(QChar(char16_t(u)));
    const qsizetype converted = cp932::encode(all).size();
    EXPECT_EQ(measuredByteCount(all, true), converted);
    EXPECT_EQ(editorByteCount(all, true), converted);
    // Surrogates, paired and lone, in every order the pairing rule can meet.
    const char16_t hi = 0xD83D, lo = 0xDE00;
    const QString odd =
        QString::fromUtf16(std::u16string({hi, lo, lo, hi, hi, lo, u'a', hi}).c_str());
    EXPECT_EQ(measuredByteCount(odd, true), cp932::encode(odd).size());
    EXPECT_EQ(editorByteCount(odd, true), cp932::encode(odd).size());
}

} // namespace
