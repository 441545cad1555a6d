// The About box: its texts and layout, its placement, and the keys that close it.
#include "about/about_box.h"

#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "program.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks the About box in two ways: loaded on its own, for its texts, layout, colours, window
// flags and position, and opened from the main window's menu action, for the ways to close it. The
// first two tests only load the box and read its widgets by object name. The last one has to act
// while the box is modal, so it queues its input on a timer before triggering the action and
// checks the outcome after the action returns.
class AboutBoxTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so this exists before the test body starts and is
    // destroyed after it ends.
    TempAppDir dir;
};

TEST_F(AboutBoxTest, ShowsTitleVersionAndTheDesignLayout) {
    auto* box = new AboutBox;
    box->load();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(control<QLabel>(box, "titleLabel")->text(), "Korinto");
    EXPECT_EQ(control<QLabel>(box, "versionLabel")->text(), "Ver 3.1");
    for (QLabel* label : {control<QLabel>(box, "titleLabel"), control<QLabel>(box, "versionLabel"),
                          control<QLabel>(box, "copyrightLabel"),
                          control<QLabel>(box, "emailLabel"), control<QLabel>(box, "urlLabel")}) {
        EXPECT_FALSE(label->text().isEmpty());
        // Each label sizes itself to its text, which must not run off the box.
        EXPECT_TRUE(box->rect().contains(label->geometry())) << label->text().toStdString();
    }
    // QRect::right() is left + width - 1. A title at x 10 that is 20 wide has right() 29, so a
    // version label at x 29 or beyond passes.
    EXPECT_LE(control<QLabel>(box, "titleLabel")->geometry().right(),
              control<QLabel>(box, "versionLabel")->x())
        << "title runs into version";

    EXPECT_EQ(box->size(), QSize(twips::toPixels(3735), twips::toPixels(1995)));
    EXPECT_EQ(box->minimumSize(), box->maximumSize()) << "fixed border";
    EXPECT_EQ(control<QLabel>(box, "iconPicture")->geometry(), twips::rect(240, 240, 540, 540));
    EXPECT_EQ(control<QLabel>(box, "iconPicture")->palette().color(QPalette::Window),
              QColor(255, 255, 192));
    // The palette colour checked above is painted as the label's background only with this flag
    // set.
    EXPECT_TRUE(control<QLabel>(box, "iconPicture")->autoFillBackground());
    EXPECT_EQ(control<QLabel>(box, "titleLabel")->pos(),
              QPoint(twips::toPixels(1320), twips::toPixels(240)));
    EXPECT_EQ(control<QLabel>(box, "versionLabel")->pos(),
              QPoint(twips::toPixels(2280), twips::toPixels(240)));
    EXPECT_EQ(control<QLabel>(box, "copyrightLabel")->pos(),
              QPoint(twips::toPixels(960), twips::toPixels(600)));
    EXPECT_EQ(control<QLabel>(box, "emailLabel")->pos(),
              QPoint(twips::toPixels(120), twips::toPixels(960)));
    EXPECT_EQ(control<QLabel>(box, "urlLabel")->pos(),
              QPoint(twips::toPixels(120), twips::toPixels(1200)));
    EXPECT_EQ(control<QPushButton>(box, "okButton")->geometry(),
              twips::rect(1177, 1560, 1380, 345));
    EXPECT_EQ(control<QLabel>(box, "titleLabel")->palette().color(QPalette::WindowText),
              QColor(0, 0, 255));
    EXPECT_TRUE(control<QLabel>(box, "titleLabel")->font().bold());
    EXPECT_EQ(control<QLabel>(box, "titleLabel")->font().pointSizeF(), 12.0);
    EXPECT_FALSE(control<QLabel>(box, "versionLabel")->font().bold());
    EXPECT_EQ(control<QLabel>(box, "versionLabel")->font().family(), fonts::japanese(12).family());
    EXPECT_EQ(control<QLabel>(box, "versionLabel")->font().pointSizeF(), 12.0);
    EXPECT_TRUE(control<QPushButton>(box, "okButton")->isDefault());

    const Qt::WindowFlags flags = box->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint) << "no control box";
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    // The result is zero only if neither the minimize nor the maximize bit is set.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The mask is needed because Qt::Dialog includes the Qt::Window bit, so a plain flags &
    // Qt::Dialog would be non-zero for an ordinary window as well.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << "a dialog stays off the taskbar";
}

TEST_F(AboutBoxTest, CentredOnTheScreen) {
    auto* box = new AboutBox;
    box->load();
    const int left = twips::screenWidth() / 2 - box->twipsWidth() / 2;
    const int top = twips::screenHeight() / 2 - box->twipsHeight() / 2;
    // The window sits on whole pixels while the target is in twips, hence the tolerance of one
    // pixel. With a screen 15360 twips wide and a box of 3735, left is 7680 - 1867 = 5813; at 15
    // twips per pixel the nearest positions are 5805 and 5820.
    EXPECT_NEAR(box->twipsLeft(), left, twips::perPixel);
    EXPECT_NEAR(box->twipsTop(), top, twips::perPixel);
}

TEST_F(AboutBoxTest, EscapeEnterAndOkEachCloseTheBoxOpenedFromTheMenu) {
    // The window comes from the program's own factory so that its menu action is linked to the
    // code that opens the box.
    MainWindow* main = program::makeMainWindow();
    main->start();
    main->show();
    const struct {
        const char* name;
        Qt::Key key; // Key_unknown: a click on OK
    } cases[] = {{"Escape", Qt::Key_Escape}, {"Enter", Qt::Key_Return}, {"OK", Qt::Key_unknown}};
    for (const auto& c : cases) {
        // Starts as the failure text, which stands if the timer callback finds no box or has not
        // run by the time trigger() returns.
        QString script = "the box did not appear modal";
        // Queued before trigger(), because that call does not return until the box closes; the
        // box's own event loop runs the callback.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (!QTest::qWaitForWindowActive(box)) {
                script = "the box never became active";
                // Each early exit unloads the box, or trigger() would go on waiting.
                box->unload();
                return;
            }
            QWidget* focus = QApplication::focusWidget();
            if (c.key == Qt::Key_unknown) {
                control<QPushButton>(box, "okButton")->click();
            } else if (!focus || focus->window() != box) {
                script = "the focus was not in the box";
                box->unload();
                return;
            } else {
                QTest::keyClick(focus, c.key);
            }
            script = "ran";
        });
        // A box that stays open would otherwise hold the test until its time-out.
        QTimer::singleShot(3000, main, [] {
            if (auto* box = qobject_cast<AboutBox*>(QApplication::activeModalWidget())) box->hide();
        });
        control<QAction>(main, "aboutAction")->trigger();
        EXPECT_EQ(script, "ran") << c.name;
        EXPECT_EQ(loadedWindow<AboutBox>(), nullptr) << c.name << ": still loaded";
        // Return reaching the editor would insert a line break. All three cases share one main
        // window, so a stray character would also show in the later ones.
        EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), "")
            << c.name << ": the key reached the main window";
    }
}

} // namespace
