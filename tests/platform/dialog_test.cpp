// The dialog base: set-up once, one closing hook, the shut-down order, modal showing, twips.
#include "platform/dialog.h"

#include "platform/twips.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Drives the dialog base through small windows that write their load and unload hooks into a list
// owned by the test. The tests then compare that list, or the unloaded signals, with the expected
// order, and go on to modal showing, the Escape and Enter keys and geometry in twips. A window
// passes through load, showing and unload, and each hook is expected once however often its call
// is repeated.
class Probe : public Dialog {
    Q_OBJECT
public:
    // Borrowed, not owned: the list has to outlive the window, because unloading still appends to
    // it.
    QStringList* events;
    explicit Probe(QStringList* log)
        : events(log) {}

protected:
    void onLoad() override { events->append("Load"); }
    void onUnload() override { events->append("Unload"); }
};

class OtherProbe : public Probe {
    Q_OBJECT
public:
    using Probe::Probe;
};

TEST(DialogBase, LoadRunsOnceAndShowingALoadedWindowLoadsNoMore) {
    QStringList log;
    auto* form = new Probe(&log);
    form->load();
    form->load();
    form->showModeless();
    EXPECT_EQ(log, QStringList({"Load"}));
    EXPECT_TRUE(form->isLoaded());
    form->unload();
    // A repeated unload must leave no second "Unload" in the log.
    form->unload();
    EXPECT_EQ(log, QStringList({"Load", "Unload"}));
    EXPECT_FALSE(form->isLoaded());
    unloadAllWindows();
}

TEST(DialogBase, TheShutDownUnloadsInLoadOrderAndTheCloseBoxUnloads) {
    QStringList firstLog, secondLog, thirdLog;
    auto* first = new Probe(&firstLog);
    auto* second = new OtherProbe(&secondLog);
    auto* third = new Probe(&thirdLog);
    // Loaded in another order than constructed, so the expected "second", "first" can only come
    // from the order of loading.
    second->load();
    first->load();
    third->load();
    third->showModeless();
    // Closing has to unload the window, not merely hide it.
    third->close();
    EXPECT_FALSE(third->isLoaded());
    QStringList order;
    QObject::connect(first, &Dialog::unloaded, [&order] { order << "first"; });
    QObject::connect(second, &Dialog::unloaded, [&order] { order << "second"; });
    Dialog::unloadAll();
    EXPECT_EQ(order, QStringList({"second", "first"}));
    unloadAllWindows();
}

TEST(DialogBase, ModalShowingReturnsWhenTheWindowUnloads) {
    QStringList log;
    auto* form = new Probe(&log);
    bool wasModal = false;
    // Queued before showModal blocks, so it fires inside the modal loop; without the unload there,
    // showModal would not return.
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == form;
        form->unload();
    });
    form->showModal();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(log, QStringList({"Load", "Unload"}));
}

TEST(DialogBase, EscapePressesOnlyTheCancelButton) {
    QStringList log;
    auto* form = new Probe(&log);
    form->showModeless();
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(form->isLoaded()) << "without a cancel button Escape does nothing";
    auto* cancel = new QPushButton("OK", form);
    int clicks = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&] { ++clicks; });
    // The button is chosen by this call, not by its caption, which here is "OK".
    form->setCancelButton(cancel);
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_EQ(clicks, 1);
    unloadAllWindows();
}

// Buttons placed in a panel, as the main window and the address book have them, answer no Enter
// by themselves.
TEST(DialogBase, EnterPressesTheFocusedButtonElseOnlyTheDefaultOne) {
    QStringList log;
    auto* form = new Probe(&log);
    auto* panel = new QWidget(form);
    auto* box = new QLineEdit(panel);
    auto* first = new QPushButton("first", panel);
    auto* second = new QPushButton("second", panel);
    QStringList clicked;
    for (QPushButton* b : {first, second}) {
        // With autoDefault on, a focused push button can answer Enter through Qt's own dialog
        // handling, which would hide what the base does itself.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, [&clicked, b] { clicked << b->text(); });
    }
    form->showModeless();
    // Keyboard focus takes effect only in an active window, so the cases below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));

    struct Case {
        QWidget* focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPushButton* defaultButton;
        QStringList expected;
    } cases[] = {
        {second, Qt::Key_Return, Qt::NoModifier, nullptr, {"second"}},
        {first, Qt::Key_Enter, Qt::KeypadModifier, nullptr, {"first"}},
        {first, Qt::Key_Return, Qt::NoModifier, second, {"first"}},
        {box, Qt::Key_Return, Qt::NoModifier, nullptr, {}},
        {box, Qt::Key_Return, Qt::NoModifier, second, {"second"}},
        {first, Qt::Key_Return, Qt::ControlModifier, nullptr, {}},
    };
    // The focused button wins over the default one; from the text box only a default button is
    // pressed, and with Control held nothing is.
    for (const Case& c : cases) {
        clicked.clear();
        // Set anew for each case, also to false, so that no default is left over from the case
        // before.
        second->setDefault(c.defaultButton == second);
        c.focus->setFocus();
        QTest::keyClick(c.focus, c.key, c.modifiers);
        EXPECT_EQ(clicked, c.expected) << "focus on " << c.focus->metaObject()->className();
    }
    unloadAllWindows();
}

// Pixels are rounded to the nearest: 7 / 15 is below a half and gives 0, 8 / 15 is above it and
// gives 1. The rectangle divides evenly, 3975 / 15 being 265.
TEST(Twips, FifteenToALogicalPixel) {
    EXPECT_EQ(twips::toPixels(6270), 418);
    EXPECT_EQ(twips::toPixels(7), 0);
    EXPECT_EQ(twips::toPixels(8), 1);
    EXPECT_EQ(twips::fromPixels(426), 6390);
    EXPECT_EQ(twips::rect(960, 240, 3975, 270), QRect(64, 16, 265, 18));
}

// All the figures are multiples of 15, such as 4500 twips for 300 pixels, so they come back
// unchanged from whole pixels.
TEST(DialogBase, OuterGeometryInTwips) {
    QStringList log;
    auto* form = new Probe(&log);
    form->setClientSizeTwips(3000, 1500);
    form->showModeless();
    form->moveTwips(1500, 750);
    EXPECT_EQ(form->twipsLeft(), 1500);
    EXPECT_EQ(form->twipsTop(), 750);
    form->setTwipsWidth(4500);
    form->setTwipsHeight(3000);
    EXPECT_EQ(form->twipsWidth(), 4500);
    EXPECT_EQ(form->twipsHeight(), 3000);
    unloadAllWindows();
}

TEST(DialogBase, CentresOverAParentOneWayOrBoth) {
    QStringList log;
    auto* parent = new Probe(&log);
    auto* child = new OtherProbe(&log);
    parent->setClientSizeTwips(6000, 3000);
    child->setClientSizeTwips(3000, 1500);
    parent->showModeless();
    child->showModeless();
    parent->moveTwips(1500, 1500);
    child->centreOver(*parent);
    // Computed from the outer sizes read back, since a window frame may add to the client sizes
    // set above. Without frames the left edge would be 1500 + 3000 - 1500 = 3000.
    EXPECT_EQ(child->twipsLeft(),
              parent->twipsLeft() + parent->twipsWidth() / 2 - child->twipsWidth() / 2);
    EXPECT_EQ(child->twipsTop(),
              parent->twipsTop() + parent->twipsHeight() / 2 - child->twipsHeight() / 2);
    // With false the child is centred only across, and its top is set level with the parent's.
    child->centreOver(*parent, false);
    EXPECT_EQ(child->twipsTop(), parent->twipsTop());
    unloadAllWindows();
}

} // namespace

#include "dialog_test.moc"
