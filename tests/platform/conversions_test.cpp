// Number and truth-value conversions as the settings file and dialogs read them.
#include "platform/conversions.h"

#include <QString>
#include <gtest/gtest.h>

namespace {

// Checks the conversions through tables that pair a text with its expected value. The integer and
// truth-value readers take the whole text or give an empty optional, whereas leadingNumber keeps
// whatever it could read and falls back to 0.
TEST(ToInt16, AcceptsBlanksSignsAndRoundsHalfToEven) {
    const struct {
        const char* text;
        std::optional<std::int16_t> value;
    } cases[] = {
        {"250", 250},       {" 250 ", 250}, {"\t-12", -12}, {"+7", 7},   {"12.5", 12},
        {"13.5", 14},       {"-2.5", -2},   {"0.4", 0},     {"030", 30}, {"32767", 32767},
        {"-32768", -32768}, {"32768", {}},  {"", {}},       {"  ", {}},  {"12a", {}},
        {"a12", {}},        {"1 2", {}},    {".", {}},      {"--1", {}}, {"１２", {}},
        {"1e3", {}},
    };
    // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. One past
    // the range, 32768, gives no value instead of wrapping, and full-width digits are refused.
    for (const auto& c : cases)
        EXPECT_EQ(convert::toInt16(QString::fromUtf8(c.text)), c.value) << "text: " << c.text;
}

// 37500 is above 32767, the most toInt16 can return.
TEST(ToInt32, HoldsGeometryPastSixteenBits) {
    EXPECT_EQ(convert::toInt32(u" 37500 "), 37500);
    EXPECT_EQ(convert::toInt32(u"-300"), -300);
    EXPECT_EQ(convert::toInt32(u"99999999999"), std::nullopt);
}

TEST(ToBoolean, ReadsWordsInAnyCaseAndNumbers) {
    const struct {
        const char* text;
        std::optional<bool> value;
    } cases[] = {{"True", true},   {"FALSE", false}, {"true", true}, {"fAlSe", false},
                 {" True ", true}, {"0", false},     {"-1", true},   {"2.5", true},
                 {"yes", {}},      {"", {}},         {"Tru", {}}};
    // Any number other than zero is true, also -1 and 2.5; a word must be complete, so "Tru" has
    // no value.
    for (const auto& c : cases)
        EXPECT_EQ(convert::toBoolean(QString::fromUtf8(c.text)), c.value) << "text: " << c.text;
}

TEST(LeadingNumber, ReadsUpToTheFirstCharacterThatCannotContinue) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"12", 12},   {"-5", -5},    {"abc", 0},       {"", 0},
                 {" 1 2", 12}, {"12abc", 12}, {"1.5.3", 1.5},   {"+-3", 0},
                 {"3-4", 3},   {"１２", 0},   {"99999", 99999}, {".5", 0.5}};
    // Blanks are skipped even between digits, so " 1 2" reads as 12, while a second point or a
    // later sign ends the number: "1.5.3" gives 1.5 and "3-4" gives 3.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(convert::leadingNumber(QString::fromUtf8(c.text)), c.value)
            << "text: " << c.text;
}

} // namespace
