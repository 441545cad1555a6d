// The measured byte count.
#include "counter/byte_count.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

TEST(MeasuredByteCount, CountsCodePageBytesUnderTheLineBreakRule) {
    const struct {
        const char16_t* text;
        bool countLineBreaks;
        qsizetype bytes;
    } cases[] = {
        {u"", false, 0},          {u"abc", false, 3},          {u"あいう", false, 6},
        {u"ｱｲｳ", false, 3},       {u"a\r\nb", false, 2},       {u"a\r\nb", true, 4},
        {u"\r\r\n\n", false, 2},  {u"\r\r\n\n", true, 4},      {u"a\rb\nc", false, 5},
        {u"\u301C", false, 2},    {u"\U0001F600", false, 1},   {u"①髙", false, 4},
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

} // namespace
