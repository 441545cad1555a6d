// The direct-input box refuses the input method, including a commit sent after a focus change.
#include "platform/direct_input_line_edit.h"

#include <QInputMethodEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks that the box reports the input method as disabled, drops text committed by it and still
// takes typed keys, and that its clicked signal comes from the mouse alone.
TEST(DirectInputLineEdit, TellsTheInputMethodItIsOffAndIgnoresCommits) {
    DirectInputLineEdit box;
    box.show();
    EXPECT_FALSE(box.inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("あいう"));
    // Delivered straight to the box, so the answer to ImEnabled cannot hold it back; the box
    // itself has to discard it.
    QCoreApplication::sendEvent(&box, &commit);
    EXPECT_EQ(box.text(), QString());
    QTest::keyClicks(&box, "to@example.jp");
    EXPECT_EQ(box.text(), QStringLiteral("to@example.jp"));
}

TEST(DirectInputLineEdit, ClickIsAMouseClickOnly) {
    DirectInputLineEdit box;
    box.show();
    int clicks = 0;
    QObject::connect(&box, &DirectInputLineEdit::clicked, [&] { ++clicks; });
    QTest::keyClick(&box, Qt::Key_Tab);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

} // namespace
