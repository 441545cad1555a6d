// The menu bar's overflow icon: held back while the bar is built, then the style's own.
#include "platform/menu_bar_icon.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QToolButton* overflowButton(QMenuBar& bar) {
    return bar.findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"),
                                       Qt::FindDirectChildrenOnly);
}

QImage styleIcon(const QMenuBar& bar) {
    return bar.style()
        ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar)
        .pixmap(16)
        .toImage();
}

TEST(MenuBarIcon, HeldWhileBuiltThenTheStylesAndACornerButtonIsLeftAlone) {
    QMainWindow window;
    QMenuBar* bar = menubaricon::buildWithoutIcon([&window] { return window.menuBar(); });
    ASSERT_EQ(bar, window.menuBar());
    QToolButton* overflow = overflowButton(*bar);
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->icon().isNull());
    auto* corner = new QToolButton;
    bar->setCornerWidget(corner);

    // Only the bar being built is held back: one built afterwards has its icon at once.
    QMenuBar later;
    EXPECT_EQ(overflowButton(later)->icon().pixmap(16).toImage(), styleIcon(later));

    menubaricon::restore(*bar);
    EXPECT_FALSE(overflow->icon().isNull());
    EXPECT_EQ(overflow->icon().pixmap(16).toImage(), styleIcon(*bar));
    EXPECT_TRUE(corner->icon().isNull());
}

} // namespace
