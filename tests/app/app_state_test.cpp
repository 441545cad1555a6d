// Where the program's files live.
#include "app/app_state.h"

#include <gtest/gtest.h>

namespace {

TEST(AppFilePathRule, AddsOneSeparatorUnlessTheFolderEndsWithOne) {
    EXPECT_EQ(filePathIn("/opt/korinto", "korinto.ini"), "/opt/korinto/korinto.ini");
    EXPECT_EQ(filePathIn("/", "korinto.ini"), "/korinto.ini");
    EXPECT_EQ(filePathIn("/a b//", "mail.log"), "/a b//mail.log") << "no normalising";
}

TEST(AppState, StartsZeroFilled) {
    // Declared without braces, so the zeros must come from AppState's own initialisers or
    // constructor; AppState s{} could zero plain members by itself and hide a forgotten one.
    const AppState s;
    EXPECT_EQ(s.maxCharacters, 0);
    EXPECT_TRUE(s.carrier.text().isEmpty());
    EXPECT_FALSE(s.countLineBreaks);
    EXPECT_FALSE(s.logOutput);
}

} // namespace
