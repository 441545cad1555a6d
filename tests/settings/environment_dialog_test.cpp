// The environment settings dialog: layout, placement, filling from AppState, OK and cancel.
#include "platform/outer_frame.h"
#include "settings/environment_dialog.h"
#include "window_links.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/direct_input_line_edit.h"
#include "platform/figure_box.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <tuple>

namespace {

// Tests reach the dialog through the main window's links and read or change its controls by object
// name. AppState is the other end: a test sets it before open(), which fills the dialog from it,
// and looks at it again after OK or cancel. A value set after open() does not show in the dialog
// until it is loaded again.
class EnvironmentDialogTest : public ::testing::Test {
protected:
    TempAppDir dir;
    MainWindow* main = nullptr;

    void SetUp() override { main = showMainWindow(); }

    // A fresh dialog, loaded (placed and filled) as the menu would, but not yet shown.
    EnvironmentDialog* open() {
        auto* dialog = WindowLinks::of(main)->environmentDialog();
        EXPECT_NE(dialog, nullptr);
        dialog->load();
        return dialog;
    }

    // The order matters: LayoutAsDesigned compares the captions of this list with its expected
    // texts one by one.
    QList<QRadioButton*> carriers(EnvironmentDialog* f) {
        return {control<QRadioButton>(f, "noLimitOption"),
                control<QRadioButton>(f, "customLimitOption"),
                control<QRadioButton>(f, "iModeOption"),
                control<QRadioButton>(f, "jPhoneOption"),
                control<QRadioButton>(f, "tuKaOption"),
                control<QRadioButton>(f, "cdmaOneOption"),
                control<QRadioButton>(f, "hOption"),
                control<QRadioButton>(f, "docomoPhsOption"),
                control<QRadioButton>(f, "astelOption"),
                control<QRadioButton>(f, "jSkyOption")};
    }
};

TEST_F(EnvironmentDialogTest, LayoutAsDesigned) {
    EnvironmentDialog* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - 環境設定"));
    EXPECT_EQ(f->size(), QSize(559, 291));
    EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "fixed border";
    EXPECT_FALSE(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowCloseButtonHint);

    // Positions are written in twips, relative to the parent named beside them, and are turned
    // into pixels by twips::rect() before the comparison.
    const struct {
        const char* widget;
        const char* parent; // nullptr: the dialog itself
        QRect twips;
    } placedByName[] = {
        {"limitGroup", nullptr, {120, 120, 3975, 4095}},
        {"customLimitOption", "limitGroup", {240, 720, 1095, 180}},
        {"customFigureBox", "limitGroup", {1440, 720, 495, 270}},
        {"jSkyOption", "limitGroup", {240, 3600, 1815, 180}},
        {"lineBreakGroup", nullptr, {4320, 120, 3975, 975}},
        {"lineBreaksCountedOption", "lineBreakGroup", {2160, 600, 735, 180}},
        {"logGroup", nullptr, {4320, 1200, 3975, 2175}},
        {"logContentGroup", "logGroup", {240, 960, 3495, 1095}},
        {"logMessageCheck", "logContentGroup", {1800, 720, 1215, 180}},
        {"okButton", nullptr, {5760, 3840, 1095, 375}},
        {"cancelButton", nullptr, {7080, 3840, 1095, 375}},
    };
    struct Placed {
        QWidget* widget;
        QWidget* parent;
        QRect twips;
    };
    // The names are resolved to widgets first, with a null parent standing for the dialog, so that
    // the loop below compares pointers.
    QList<Placed> placed;
    for (const auto& p : placedByName)
        placed.append(
            {control<QWidget>(f, p.widget), p.parent ? control<QWidget>(f, p.parent) : f, p.twips});
    for (const auto& p : placed) {
        // geometry() is relative to the parent, so the figures below mean something only if the
        // parent is the expected one.
        EXPECT_EQ(p.widget->parentWidget(), p.parent) << p.widget->metaObject()->className();
        const QRect design =
            twips::rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height());
        const QRect actual = p.widget->geometry();
        // Used only in failure messages. A group box has its caption in "title" and no "text"
        // property, so its name comes out empty.
        const QString name = p.widget->property("text").toString();
        EXPECT_EQ(actual.left(), design.left()) << qPrintable(name);
        // Buttons, groups and text boxes must match the design to the pixel; the looser checks
        // after this block are for options and check boxes.
        if (qobject_cast<QPushButton*>(p.widget) || qobject_cast<QGroupBox*>(p.widget) ||
            qobject_cast<QLineEdit*>(p.widget)) {
            EXPECT_EQ(actual, design) << qPrintable(name);
            continue;
        }
        // Options and boxes may grow to the right so that their captions are not cut, and about
        // their row so that their indicators are not.
        EXPECT_GE(actual.width(), design.width()) << qPrintable(name);
        EXPECT_GE(actual.height(), design.height()) << qPrintable(name);
        // One pixel is allowed because the centre of a QRect is rounded to whole pixels, so
        // growing by an odd number of rows can move it by one.
        EXPECT_LE(qAbs(actual.center().y() - design.center().y()), 1) << qPrintable(name);
    }
    // These captions must fit entirely, which the comparison with the design width above cannot
    // show. The casts give the list a single element type.
    for (QWidget* option : {(QWidget*)control<QRadioButton>(f, "iModeOption"),
                            (QWidget*)control<QRadioButton>(f, "cdmaOneOption"),
                            (QWidget*)control<QCheckBox>(f, "logAddressCheck")})
        EXPECT_GE(option->width(), option->sizeHint().width());
    // A label's size depends on its text and font, so only its position is compared with fixed
    // figures.
    EXPECT_EQ(control<QLabel>(f, "customByteLabel")->pos(), QPoint(136, 48));
    EXPECT_EQ(control<QLabel>(f, "customByteLabel")->size(),
              control<QLabel>(f, "customByteLabel")->sizeHint())
        << "labels size to their captions";

    QStringList captions;
    for (QRadioButton* o : carriers(f))
        captions << o->text();
    EXPECT_EQ(captions,
              QStringList({"しない", "任意指定", "i-mode (250文字)", "J-Phone (157文字)",
                           "TU-KA (157文字)", "cdmaOne (950文字)", "Hﾞ (2450文字)",
                           "DoCoMo PHS (1500文字)", "ASTEL (470文字)", "J-SKY (3000文字)"}));
    EXPECT_EQ(control<QGroupBox>(f, "limitGroup")->title(),
              QStringLiteral("入力文字数の制限(全角文字数で指定)："));
    EXPECT_EQ(control<QLabel>(f, "lineBreakNote")->text(),
              QStringLiteral("改行を2バイトとしてカウントします。"));
    EXPECT_EQ(control<QLabel>(f, "logNote")->text(),
              QStringLiteral("メールの送信記録を残すかどうか指定します。"));
    EXPECT_EQ(control<QGroupBox>(f, "logContentGroup")->title(), QStringLiteral("ログの内容："));
    EXPECT_EQ(control<QCheckBox>(f, "logAddressCheck")->text(), QStringLiteral("送信アドレス"));
    EXPECT_EQ(control<QPushButton>(f, "cancelButton")->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(control<QPushButton>(f, "okButton")->isDefault());
    EXPECT_TRUE(control<DirectInputLineEdit>(f, "customFigureBox")->alignment() & Qt::AlignRight);
    // With the input method off, keys go straight into the box and no conversion window opens over
    // the figures.
    EXPECT_FALSE(control<DirectInputLineEdit>(f, "customFigureBox")
                     ->inputMethodQuery(Qt::ImEnabled)
                     .toBool());
}

TEST_F(EnvironmentDialogTest, TabOrderAndEscape) {
    // Logging is on and the custom limit selected so that the log check boxes and the figure box
    // are enabled; Tab would skip them otherwise.
    appState().logOutput = true;
    appState().carrier = Carrier::custom();
    EnvironmentDialog* f = open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    // Tab enters each group at its selected option.
    control<QRadioButton>(f, "customLimitOption")->setFocus();
    // The order is a full circle: ten Tabs from the custom option lead back to it. The log group
    // comes after the two buttons, although it stands above them in the window.
    for (const char* expected : {"customFigureBox", "lineBreaksIgnoredOption", "okButton",
                                 "cancelButton", "keepLogOption", "logDateCheck", "logAddressCheck",
                                 "logSubjectCheck", "logMessageCheck", "customLimitOption"}) {
        // Each key goes to the widget that has the focus at that moment, so one wrong step also
        // shows in the steps after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), expected);
    }
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isLoaded()) << "Escape answers as キャンセル";
}

// Opened with options other than each group's first selected, the focus and every Tab land on
// the selected option of a group, never on an unselected one that Space would select.
TEST_F(EnvironmentDialogTest, TabEntersEachGroupAtItsSelectedOption) {
    // J-Phone disables the figure box and switched-off logging disables the check boxes. That is
    // why the circle below has only five stops, and why Tab goes from the log option directly to
    // the carriers.
    AppState& s = appState();
    s.carrier = Carrier::named("J-Phone");
    s.countLineBreaks = true;
    s.logOutput = false;
    EnvironmentDialog* f = open();
    f->show();
    // Without an active window QApplication::focusWidget() can be null, and the checks below need
    // a real one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    EXPECT_EQ(QApplication::focusWidget(), control<QRadioButton>(f, "jPhoneOption"))
        << "the first Tab stop";
    const QList<QWidget*> order = {
        control<QRadioButton>(f, "lineBreaksCountedOption"), control<QPushButton>(f, "okButton"),
        control<QPushButton>(f, "cancelButton"), control<QRadioButton>(f, "noLogOption"),
        control<QRadioButton>(f, "jPhoneOption")};
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "focus went to "
            << qPrintable(QApplication::focusWidget()->property("text").toString());
    }
    // An arrow key selects the next option, and the Tab stop goes with it.
    QTest::keyClick(control<QRadioButton>(f, "jPhoneOption"), Qt::Key_Down);
    EXPECT_TRUE(control<QRadioButton>(f, "tuKaOption")->isChecked());
    // The way back goes from OK to the selected line break option with the first Backtab, and to
    // the carriers with the second. It must arrive at TU-KA, which the arrow key has just
    // selected, not at J-Phone, where the dialog opened.
    control<QPushButton>(f, "okButton")->setFocus();
    QTest::keyClick(control<QPushButton>(f, "okButton"), Qt::Key_Backtab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), control<QRadioButton>(f, "tuKaOption"));
    f->cancel();
}

// The tops must be equal, but the horizontal centres may differ by 15 twips, one pixel at 96 dpi,
// since halving a width in whole pixels can leave a remainder.
TEST_F(EnvironmentDialogTest, TopLevelWithTheMainWindowAndCentredAcrossIt) {
    main->move(300, 200);
    main->resize(700, 400);
    EnvironmentDialog* f = open();
    EXPECT_EQ(f->twipsTop(), outerframe::top(*main));
    EXPECT_NEAR(f->twipsLeft() + f->twipsWidth() / 2.0,
                outerframe::left(*main) + outerframe::width(*main) / 2.0, 15);
}

TEST_F(EnvironmentDialogTest, FillsFromAppState) {
    // The stored 120 is shown only for "Option", the custom limit, where the label doubles it to
    // 240 bytes. A preset leaves the box disabled at 250. Names are matched exactly: "j-phone" in
    // small letters and the empty name select the custom option too, but with 250 instead of the
    // stored figure.
    const struct {
        const char* carrier;
        std::int16_t maxCharacters;
        const char* selected;
        bool textEnabled;
        const char* text;
        const char* label3;
    } cases[] = {
        {"J-Phone", 120, "jPhoneOption", false, "250", "文字(500Bytes)"},
        {"Option", 120, "customLimitOption", true, "120", "文字(240Bytes)"},
        {"NoLimit", 120, "noLimitOption", false, "250", "文字(500Bytes)"},
        {"Hﾞ", 2450, "hOption", false, "250", "文字(500Bytes)"},
        {"j-phone", 120, "customLimitOption", true, "250", "文字(500Bytes)"},
        {"", 120, "customLimitOption", true, "250", "文字(500Bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier);
        appState().carrier = Carrier::fromText(QString::fromUtf8(c.carrier));
        appState().maxCharacters = c.maxCharacters;
        EnvironmentDialog* f = open();
        // All ten options are checked, so a second selected one would be noticed as well.
        for (QRadioButton* o : carriers(f))
            EXPECT_EQ(o->isChecked(), o == control<QRadioButton>(f, c.selected));
        EXPECT_EQ(control<DirectInputLineEdit>(f, "customFigureBox")->isEnabled(), c.textEnabled);
        EXPECT_EQ(control<DirectInputLineEdit>(f, "customFigureBox")->text(), c.text);
        EXPECT_EQ(control<QLabel>(f, "customByteLabel")->text(), QString::fromUtf8(c.label3));
        // Unloaded so that the next pass fills the dialog anew from the changed state.
        f->unload();
    }
}

TEST_F(EnvironmentDialogTest, LineBreaksAndLogFlagsAsTheBoxesShowThem) {
    // The four flags take one value of each kind: 1 is a tick, 0 an empty box, 2 a greyed box, and
    // 7, which is none of these, shows as empty.
    AppState& s = appState();
    s.countLineBreaks = true;
    s.logOutput = false;
    s.logDate = 1;
    s.logAddress = 0;
    s.logSubject = 2;
    s.logMessage = 7;
    EnvironmentDialog* f = open();
    EXPECT_TRUE(control<QRadioButton>(f, "lineBreaksCountedOption")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(f, "noLogOption")->isChecked());
    // Switched-off logging disables the boxes but leaves their state visible, as the checks after
    // this loop show.
    for (QWidget* w : {(QWidget*)control<QGroupBox>(f, "logContentGroup"),
                       (QWidget*)control<QCheckBox>(f, "logDateCheck"),
                       (QWidget*)control<QCheckBox>(f, "logMessageCheck")})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(control<QCheckBox>(f, "logDateCheck")->checkState(), Qt::Checked);
    EXPECT_EQ(control<QCheckBox>(f, "logAddressCheck")->checkState(), Qt::Unchecked);
    EXPECT_EQ(control<QCheckBox>(f, "logSubjectCheck")->checkState(), Qt::PartiallyChecked)
        << "2 shows a greyed box";
    EXPECT_EQ(control<QCheckBox>(f, "logMessageCheck")->checkState(), Qt::Unchecked);

    // The options act at once, before OK: keeping the log enables the group together with its
    // boxes, and the next click disables them again.
    QTest::mouseClick(control<QRadioButton>(f, "keepLogOption"), Qt::LeftButton);
    EXPECT_TRUE(control<QGroupBox>(f, "logContentGroup")->isEnabled());
    EXPECT_TRUE(control<QCheckBox>(f, "logSubjectCheck")->isEnabled());
    QTest::mouseClick(control<QRadioButton>(f, "noLogOption"), Qt::LeftButton);
    EXPECT_FALSE(control<QCheckBox>(f, "logSubjectCheck")->isEnabled());
}

TEST_F(EnvironmentDialogTest, OkStoresTheLogChoice) {
    // Both rows end in the same flags by different ways. With logging kept, the boxes are stored,
    // and only a full tick counts as 1. With logging off, the old flags are tidied up: the 1
    // survives, while 2 and -1 become 0.
    const struct {
        const char* name;
        bool keep;
        std::array<std::int16_t, 4> before, after;
    } cases[] = {
        {"keep: ticks stored, greyed and odd values as 0", true, {1, 0, 2, 7}, {1, 0, 0, 0}},
        {"do not keep: flags stay, odd values become 0", false, {1, 0, 2, -1}, {1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AppState& s = appState();
        // Starts from the opposite setting, so that OK has to change it for the check to pass.
        s.logOutput = !c.keep;
        std::tie(s.logDate, s.logAddress, s.logSubject, s.logMessage) =
            std::tuple(c.before[0], c.before[1], c.before[2], c.before[3]);
        EnvironmentDialog* f = open();
        (c.keep ? control<QRadioButton>(f, "keepLogOption")
                : control<QRadioButton>(f, "noLogOption"))
            ->setChecked(true);
        control<QPushButton>(f, "okButton")->click();
        EXPECT_EQ(s.logOutput, c.keep);
        EXPECT_EQ(
            (std::array<std::int16_t, 4>{s.logDate, s.logAddress, s.logSubject, s.logMessage}),
            c.after);
    }

    // Ticks the user sets are what is stored.
    appState().logOutput = true;
    // The loop left the flags at 1, 0, 0, 0, so the dialog opens with only the date ticked. The
    // click on the date takes its tick away and the click on the address sets one, which gives the
    // 0 and 1 expected below. Logging was switched on first because a disabled box ignores the
    // mouse.
    EnvironmentDialog* f = open();
    QTest::mouseClick(control<QCheckBox>(f, "logDateCheck"), Qt::LeftButton);
    QTest::mouseClick(control<QCheckBox>(f, "logAddressCheck"), Qt::LeftButton);
    control<QPushButton>(f, "okButton")->click();
    const AppState& s = appState();
    EXPECT_EQ(s.logDate, 0);
    EXPECT_EQ(s.logAddress, 1);
}

TEST_F(EnvironmentDialogTest, ByteLabelFollowsTheCustomBox) {
    // The label reads whatever number the text begins with, rounds it and doubles it. A half goes
    // to the even neighbour: 12.5 becomes 12 and shows 24, 13.5 becomes 14 and shows 28. Text that
    // does not begin with a number counts as 0, full-width digits included, and -0.4 shows 0
    // without a sign. There is no upper limit here: 40000 shows 80000, although OK would not store
    // it.
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {
        {"12", "文字(24Bytes)"},  {"", "文字(0Bytes)"},      {"abc", "文字(0Bytes)"},
        {"-5", "文字(-10Bytes)"}, {"12.5", "文字(24Bytes)"}, {"13.5", "文字(28Bytes)"},
        {" 7x", "文字(14Bytes)"}, {"-0.4", "文字(0Bytes)"},  {"40000", "文字(80000Bytes)"},
        {"１２", "文字(0Bytes)"},
    };
    // The custom limit is selected because the figure box takes keys only when it is enabled.
    appState().carrier = Carrier::custom();
    EnvironmentDialog* f = open();
    for (const auto& c : cases) {
        // Clearing the box must update the label too: in the case of the empty text nothing is
        // typed afterwards.
        control<DirectInputLineEdit>(f, "customFigureBox")->clear();
        typeText(control<DirectInputLineEdit>(f, "customFigureBox"), QString::fromUtf8(c.text));
        EXPECT_EQ(control<QLabel>(f, "customByteLabel")->text().toStdString(), c.caption) << c.text;
        // The caption changes its length with the figure, so the label has to be resized each time
        // or the end would be cut off.
        EXPECT_EQ(control<QLabel>(f, "customByteLabel")->size(),
                  control<QLabel>(f, "customByteLabel")->sizeHint())
            << c.text;
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control<QLabel>(f, "customByteLabel"))
                      ->text(QAccessible::Name)
                      .toStdString(),
                  c.caption)
            << "screen readers read the caption as it stands";
    }
}

TEST_F(EnvironmentDialogTest, OkStoresTheCustomFigureOnlyWhenItIsOne) {
    // OK is stricter than the label. It takes a whole text that is a number from 0 to 16383 after
    // rounding; otherwise the 77 from before stays. Twice 16383 is 32766, which still fits a
    // signed 16-bit number, while twice 16384 does not. 16383.5 rounds to the even 16384 and is
    // turned down. A blank after the figure is accepted, one before it is not, though the label
    // reads " 7x" as 7.
    const struct {
        const char* text;
        std::int16_t stored;
    } cases[] = {
        {"030", 30},      {"0", 0},      {"12.5", 12}, {"13.5", 14},
        {"16383", 16383}, {"12 ", 12},   {" 12", 77},  {"-5", 77},
        {"abc", 77},      {"１２", 77},  {"", 77},     {"16384", 77},
        {"40000", 77},    {"12abc", 77}, {"1 2", 77},  {"16383.5", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AppState& s = appState();
        // Starts from a preset, so that the custom limit stored at the end can only come from the
        // click below.
        s.carrier = Carrier::named("J-SKY");
        s.maxCharacters = 77;
        EnvironmentDialog* f = open();
        QTest::mouseClick(control<QRadioButton>(f, "customLimitOption"), Qt::LeftButton);
        EXPECT_TRUE(control<DirectInputLineEdit>(f, "customFigureBox")->isEnabled());
        control<DirectInputLineEdit>(f, "customFigureBox")->setText(QString::fromUtf8(c.text));
        control<QPushButton>(f, "okButton")->click();
        // The custom limit is stored even when the figure is turned down; only the number keeps
        // its old value.
        EXPECT_EQ(s.carrier, Carrier::custom());
        EXPECT_EQ(s.maxCharacters, c.stored);
        // The title gives bytes, two for each character: a kept 77 reads as 154.
        EXPECT_EQ(main->windowTitle(),
                  QStringLiteral("Korinto - 任意(%1Bytesまで)").arg(c.stored * 2));
        EXPECT_EQ(loadedWindow<EnvironmentDialog>(), nullptr);
    }
}

TEST_F(EnvironmentDialogTest, OkStoresEachPreset) {
    // The presets bring their own figure, whatever the box or the state held before. "NoLimit"
    // also stores a number, 3000, so the absence of a limit is known by the carrier and not by the
    // figure.
    const struct {
        const char* option;
        const char* carrier;
        std::int16_t maxCharacters;
    } cases[] = {
        {"iModeOption", "i-mode", 250},
        {"jPhoneOption", "J-Phone", 157},
        {"tuKaOption", "TU-KA", 157},
        {"cdmaOneOption", "cdmaOne", 950},
        {"hOption", "Hﾞ", 2450},
        {"docomoPhsOption", "DoCoMo PHS", 1500},
        {"astelOption", "ASTEL", 470},
        {"jSkyOption", "J-SKY", 3000},
        {"noLimitOption", "NoLimit", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.carrier);
        EnvironmentDialog* f = open();
        QTest::mouseClick(control<QRadioButton>(f, c.option), Qt::LeftButton);
        EXPECT_FALSE(control<DirectInputLineEdit>(f, "customFigureBox")->isEnabled());
        control<QPushButton>(f, "okButton")->click();
        EXPECT_EQ(appState().carrier.text(), QString::fromUtf8(c.carrier));
        EXPECT_EQ(appState().maxCharacters, c.maxCharacters);
    }
    // This depends on the order of the table: the last row is "NoLimit", and its title is the one
    // still showing.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Korinto - 文字数制限なし"));
}

TEST_F(EnvironmentDialogTest, UnknownTerminalStoresOptionAnd250) {
    // A name that belongs to no option opens as the custom limit with 250 in the box. Pressing OK
    // without touching anything then stores what is shown, so both the name and the 100 are
    // replaced.
    appState().carrier = Carrier::named("Vodafone");
    appState().maxCharacters = 100;
    control<QPushButton>(open(), "okButton")->click();
    EXPECT_EQ(appState().carrier, Carrier::custom());
    EXPECT_EQ(appState().maxCharacters, 250);
}

// Through the menu, as a user does it: the dialog runs modal, and OK recounts at once.
TEST_F(EnvironmentDialogTest, OkFromTheMenuRecountsAfterSwitchingLineBreaks) {
    // "a", a line break and "b" count as 2 bytes while line breaks are left out, and as 4 once the
    // break adds its two.
    control<BodyEdit>(main, "bodyBox")->setText(QStringLiteral("a\r\nb"));
    ASSERT_EQ(control<FigureBox>(main, "byteCounter")->text(), "2");
    bool ran = false;
    // The timer is set before the action is triggered, because trigger() does not return until the
    // modal dialog closes. The dialog's own event loop runs the timer, and the lambda then plays
    // the user.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<EnvironmentDialog*>(QApplication::activeModalWidget());
        // If no dialog came up, ran stays false and the ASSERT after the trigger reports it.
        if (!f) return;
        QTest::mouseClick(control<QRadioButton>(f, "lineBreaksCountedOption"), Qt::LeftButton);
        QTest::mouseClick(control<QRadioButton>(f, "iModeOption"), Qt::LeftButton);
        QTest::keyClick(control<QRadioButton>(f, "iModeOption"),
                        Qt::Key_Return); // Enter presses OK
        ran = true;
    });
    control<QAction>(main, "environmentAction")->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(loadedWindow<EnvironmentDialog>(), nullptr);
    EXPECT_TRUE(appState().countLineBreaks);
    // The text was not edited in between, so the new figure shows that OK itself makes the main
    // window count again.
    EXPECT_EQ(control<FigureBox>(main, "byteCounter")->text(), "4");
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Korinto for i-mode(500Bytesまで)"));
}

TEST_F(EnvironmentDialogTest, CancelAndTheCloseBoxStoreNothing) {
    // The body contains a line break so that the counter would go from 2 to 4 if the changed
    // option leaked through.
    control<BodyEdit>(main, "bodyBox")->setText(QStringLiteral("a\r\nb"));
    const QString caption = main->windowTitle();
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        // This is a copy, not a reference, so it keeps the old values whatever the dialog does to
        // the state.
        const AppState before = appState();
        EnvironmentDialog* f = open();
        f->show();
        // Three settings are changed, one in each group, so that there is something to lose when
        // the dialog is closed without OK.
        QTest::mouseClick(control<QRadioButton>(f, "jSkyOption"), Qt::LeftButton);
        QTest::mouseClick(control<QRadioButton>(f, "lineBreaksCountedOption"), Qt::LeftButton);
        QTest::mouseClick(control<QRadioButton>(f, "keepLogOption"), Qt::LeftButton);
        if (closeBox)
            f->close();
        else
            control<QPushButton>(f, "cancelButton")->click();
        // Both ways out must unload the dialog and not merely hide it; otherwise the next opening
        // could still hold the discarded choices.
        EXPECT_EQ(loadedWindow<EnvironmentDialog>(), nullptr);
        const AppState& s = appState();
        EXPECT_EQ(s.carrier, before.carrier);
        EXPECT_EQ(s.maxCharacters, before.maxCharacters);
        EXPECT_EQ(s.countLineBreaks, before.countLineBreaks);
        EXPECT_EQ(s.logOutput, before.logOutput);
        EXPECT_EQ(main->windowTitle(), caption);
        EXPECT_EQ(control<FigureBox>(main, "byteCounter")->text(), "2");
    }
}

} // namespace
