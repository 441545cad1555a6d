// The carrier's settings-file form: which texts are the two words, and that every text comes back.
#include "app/carrier.h"

#include <gtest/gtest.h>

namespace {

// Feeds a table of settings-file texts through Carrier::fromText and checks the kind, name, input
// limit and written text of each result. A word counts only when its case and spacing match
// exactly, so "nolimit" and "Option " become Named carriers that keep their text whole.
TEST(Carrier, OnlyTheExactWordsAreKindsAndEveryTextWritesBackAsRead) {
    using Kind = Carrier::Kind;
    const struct {
        const char* text;
        Kind kind;
        const char* name;
    } cases[] = {
        {"NoLimit", Kind::NoLimit, ""},
        {"Option", Kind::Custom, ""},
        {"nolimit", Kind::Named, "nolimit"},
        {"OPTION", Kind::Named, "OPTION"},
        {" NoLimit", Kind::Named, " NoLimit"},
        {"Option ", Kind::Named, "Option "},
        {"", Kind::Named, ""},
        {"Hﾞ", Kind::Named, "Hﾞ"},
    };
    for (const auto& c : cases) {
        const Carrier carrier = Carrier::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(carrier.kind(), c.kind) << c.text;
        EXPECT_EQ(carrier.name(), QString::fromUtf8(c.name)) << c.text;
        EXPECT_EQ(carrier.limitsInput(), c.kind != Kind::NoLimit) << c.text;
        EXPECT_EQ(carrier.text(), QString::fromUtf8(c.text)) << c.text;
    }
    // A null QString is treated like an empty line, so both give the default-constructed Carrier.
    EXPECT_EQ(Carrier(), Carrier::fromText(QString())) << "an empty line reads as the start value";
}

} // namespace
