// The main window's caption from the chosen limit.
#include "app/caption.h"

#include <gtest/gtest.h>

namespace {

// "NoLimit" drops the number and "Option" has its own wording; other text, even "nolimit", is
// placed after "for" unchanged. The number shown is twice max, so 157 gives 314.
TEST(MainWindowCaption, ThreeFormsExactAndCaseSensitive) {
    const struct {
        const char* carrier;
        std::int16_t max;
        const char* caption;
    } cases[] = {
        {"NoLimit", 250, "Korinto - 文字数制限なし"},
        {"Option", 100, "Korinto - 任意(200Bytesまで)"},
        {"i-mode", 250, "Korinto for i-mode(500Bytesまで)"},
        {"J-Phone", 157, "Korinto for J-Phone(314Bytesまで)"},
        {"nolimit", 250, "Korinto for nolimit(500Bytesまで)"},
        {"Hﾞ", 2450, "Korinto for Hﾞ(4900Bytesまで)"},
        {"Option", 16383, "Korinto - 任意(32766Bytesまで)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mainWindowCaption(Carrier::fromText(QString::fromUtf8(c.carrier)), c.max),
                  QString::fromUtf8(c.caption))
            << c.carrier;
}

TEST(ByteLimit, DoublesInSixteenBits) {
    EXPECT_EQ(byteLimit(250), 500);
    EXPECT_EQ(byteLimit(16383), 32766);
    // Twice 16384 is 32768, one above the 16-bit maximum, and wraps to -32768. So 16383 is the
    // largest limit with a positive result.
    EXPECT_EQ(byteLimit(16384), -32768);
    EXPECT_EQ(byteLimit(-5), -10);
}

} // namespace
