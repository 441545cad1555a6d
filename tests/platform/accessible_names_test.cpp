// Accessible names come from captions and from the label whose buddy each box is.
#include "platform/accessible_names.h"

#include <QAccessible>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Builds one window by hand, runs nameControls over it once and compares the names it leaves. A
// label's caption goes to its buddy without the closing full-width colon, while the button, the
// check box and the group box take their own captions, the group box with its colon kept.
TEST(AccessibleNames, CaptionsAndNeighbouringLabelsNameTheControls) {
    QWidget window;
    auto* toLabel = new QLabel("送信先：", &window);
    toLabel->setGeometry(16, 16, 42, 12);
    auto* to = new QLineEdit(&window);
    to->setGeometry(64, 14, 265, 18);
    auto* aboveLabel = new QLabel("メッセージ", &window);
    aboveLabel->setGeometry(8, 40, 80, 12);
    auto* body = new QPlainTextEdit(&window);
    body->setGeometry(8, 56, 300, 100);
    toLabel->setBuddy(to);
    aboveLabel->setBuddy(body);
    auto* send = new QPushButton("送信", &window);
    auto* frame = new QGroupBox("ログファイル：", &window);
    auto* check = new QCheckBox("日付", frame);
    auto* named = new QLineEdit(&window);
    // Has no buddy label and already carries a name, so it shows that a name set earlier is not
    // overwritten.
    named->setAccessibleName("keep");

    accessiblenames::nameControls(&window);

    EXPECT_EQ(to->accessibleName(), "送信先");
    EXPECT_EQ(body->accessibleName(), "メッセージ");
    EXPECT_EQ(send->accessibleName(), "送信");
    EXPECT_EQ(frame->accessibleName(), "ログファイル：");
    EXPECT_EQ(check->accessibleName(), "日付");
    EXPECT_EQ(named->accessibleName(), "keep") << "a name given by hand stays";
    // A label is read by its text as it stands, also after it changes.
    const auto nameOf = [](QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(toLabel), "送信先：");
    // Had the first text been stored as a fixed accessible name, the query after this change would
    // still return it.
    toLabel->setText("文字(24Bytes)");
    EXPECT_EQ(nameOf(toLabel), "文字(24Bytes)");
}

} // namespace
