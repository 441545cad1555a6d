// Where the program's files live.
#include "app/app_state.h"

#include <gtest/gtest.h>

namespace {

TEST(AppFilePath, AddsOneSeparatorUnlessTheFolderEndsWithOne) {
    EXPECT_EQ(Module1::filePathIn("/opt/korinto", "korinto.ini"), "/opt/korinto/korinto.ini");
    EXPECT_EQ(Module1::filePathIn("/", "korinto.ini"), "/korinto.ini");
    EXPECT_EQ(Module1::filePathIn("/a b//", "mail.log"), "/a b//mail.log") << "no normalising";
}

TEST(AppState, StartsZeroFilled) {
    const AppState s;
    EXPECT_EQ(s.intMaxString, 0);
    EXPECT_TRUE(s.strTerminal.isEmpty());
    EXPECT_FALSE(s.blnEnter);
    EXPECT_FALSE(s.blnLogOutput);
}

} // namespace
