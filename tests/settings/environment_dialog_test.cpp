// The environment settings dialog: layout, placement, filling from AppState, OK and cancel.
#include "settings/environment_dialog.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/direct_input_line_edit.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <array>
#include <gtest/gtest.h>
#include <tuple>

namespace {

class EnvironmentDialogTest : public ::testing::Test {
protected:
    TempAppDir dir;
    Form1* main = nullptr;

    void SetUp() override {
        main = showMainWindow();
    }

    // A fresh dialog, loaded (placed and filled) as the menu would, but not yet shown.
    Form2* open() {
        auto* dialog = qobject_cast<Form2*>(Form::named("Form2"));
        EXPECT_NE(dialog, nullptr);
        dialog->load();
        return dialog;
    }

    QList<QRadioButton*> carriers(Form2* f) {
        return {f->Option1, f->Option2, f->Option5,  f->Option6,  f->Option7,
                f->Option8, f->Option9, f->Option10, f->Option11, f->Option12};
    }
};

TEST_F(EnvironmentDialogTest, LayoutAsDesigned) {
    Form2* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - 環境設定"));
    EXPECT_EQ(f->size(), QSize(559, 291));
    EXPECT_EQ(f->minimumSize(), f->maximumSize()) << "fixed border";
    EXPECT_FALSE(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowCloseButtonHint);

    const struct {
        QWidget* widget;
        QWidget* parent;
        QRect twips;
    } placed[] = {
        {f->Frame1, f, {120, 120, 3975, 4095}},
        {f->Option2, f->Frame1, {240, 720, 1095, 180}},
        {f->Text1, f->Frame1, {1440, 720, 495, 270}},
        {f->Option12, f->Frame1, {240, 3600, 1815, 180}},
        {f->Frame2, f, {4320, 120, 3975, 975}},
        {f->Option4, f->Frame2, {2160, 600, 735, 180}},
        {f->Frame3, f, {4320, 1200, 3975, 2175}},
        {f->Frame4, f->Frame3, {240, 960, 3495, 1095}},
        {f->Check4, f->Frame4, {1800, 720, 1215, 180}},
        {f->Command1, f, {5760, 3840, 1095, 375}},
        {f->Command2, f, {7080, 3840, 1095, 375}},
    };
    for (const auto& p : placed) {
        EXPECT_EQ(p.widget->parentWidget(), p.parent) << p.widget->metaObject()->className();
        const QRect design =
            twips::rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height());
        const QRect actual = p.widget->geometry();
        const QString name = p.widget->property("text").toString();
        EXPECT_EQ(actual.topLeft(), design.topLeft()) << qPrintable(name);
        EXPECT_EQ(actual.height(), design.height()) << qPrintable(name);
        // Options and boxes may grow to the right so that their captions are not cut.
        EXPECT_GE(actual.width(), design.width()) << qPrintable(name);
    }
    for (QWidget* option : {(QWidget*)f->Option5, (QWidget*)f->Option8, (QWidget*)f->Check2})
        EXPECT_GE(option->width(), option->sizeHint().width());
    EXPECT_EQ(f->Label3->pos(), QPoint(136, 48));
    EXPECT_EQ(f->Label3->size(), f->Label3->sizeHint()) << "labels size to their captions";

    QStringList captions;
    for (QRadioButton* o : carriers(f))
        captions << o->text();
    EXPECT_EQ(captions,
              QStringList({"しない", "任意指定", "i-mode (250文字)", "J-Phone (157文字)",
                           "TU-KA (157文字)", "cdmaOne (950文字)", "Hﾞ (2450文字)",
                           "DoCoMo PHS (1500文字)", "ASTEL (470文字)", "J-SKY (3000文字)"}));
    EXPECT_EQ(f->Frame1->title(), QStringLiteral("入力文字数の制限(全角文字数で指定)："));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("改行を2バイトとしてカウントします。"));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("メールの送信記録を残すかどうか指定します。"));
    EXPECT_EQ(f->Frame4->title(), QStringLiteral("ログの内容："));
    EXPECT_EQ(f->Check2->text(), QStringLiteral("送信アドレス"));
    EXPECT_EQ(f->Command2->text(), QStringLiteral("キャンセル"));
    EXPECT_TRUE(f->Command1->isDefault());
    EXPECT_TRUE(f->Text1->alignment() & Qt::AlignRight);
    EXPECT_FALSE(f->Text1->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(EnvironmentDialogTest, TabOrderAndNoEscape) {
    Module1::state().blnLogOutput = true;
    Module1::state().strTerminal = QStringLiteral("Option");
    Form2* f = open();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    // Tab enters each group at its selected option.
    const QList<QWidget*> order = {f->Text1,  f->Option3, f->Command1, f->Command2, f->Option13,
                                   f->Check1, f->Check2,  f->Check3,   f->Check4,   f->Option2};
    f->Option2->setFocus();
    for (QWidget* expected : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "focus went to "
            << qPrintable(QApplication::focusWidget()->property("text").toString());
    }
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isLoaded()) << "no button answers Escape";
}

TEST_F(EnvironmentDialogTest, TopLevelWithTheMainWindowAndCentredAcrossIt) {
    main->move(300, 200);
    main->resize(700, 400);
    Form2* f = open();
    EXPECT_EQ(f->twipsTop(), main->twipsTop());
    EXPECT_NEAR(f->twipsLeft() + f->twipsWidth() / 2.0,
                main->twipsLeft() + main->twipsWidth() / 2.0, 15);
}

TEST_F(EnvironmentDialogTest, FillsFromAppState) {
    const struct {
        const char* terminal;
        std::int16_t maxString;
        QRadioButton* Form2::*selected;
        bool textEnabled;
        const char* text;
        const char* label3;
    } cases[] = {
        {"J-Phone", 120, &Form2::Option6, false, "250", "文字(500Bytes)"},
        {"Option", 120, &Form2::Option2, true, "120", "文字(240Bytes)"},
        {"NoLimit", 120, &Form2::Option1, false, "250", "文字(500Bytes)"},
        {"Hﾞ", 2450, &Form2::Option9, false, "250", "文字(500Bytes)"},
        {"j-phone", 120, &Form2::Option2, true, "250", "文字(500Bytes)"},
        {"", 120, &Form2::Option2, true, "250", "文字(500Bytes)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        Module1::state().strTerminal = QString::fromUtf8(c.terminal);
        Module1::state().intMaxString = c.maxString;
        Form2* f = open();
        for (QRadioButton* o : carriers(f))
            EXPECT_EQ(o->isChecked(), o == f->*c.selected);
        EXPECT_EQ(f->Text1->isEnabled(), c.textEnabled);
        EXPECT_EQ(f->Text1->text(), c.text);
        EXPECT_EQ(f->Label3->text(), QString::fromUtf8(c.label3));
        f->unload();
    }
}

TEST_F(EnvironmentDialogTest, LineBreaksAndLogFlagsAsTheBoxesShowThem) {
    AppState& s = Module1::state();
    s.blnEnter = true;
    s.blnLogOutput = false;
    s.intLogDate = 1;
    s.intLogAddress = 0;
    s.intLogSubject = 2;
    s.intLogMessage = 7;
    Form2* f = open();
    EXPECT_TRUE(f->Option4->isChecked());
    EXPECT_TRUE(f->Option14->isChecked());
    for (QWidget* w : {(QWidget*)f->Frame4, (QWidget*)f->Check1, (QWidget*)f->Check4})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_EQ(f->Check1->checkState(), Qt::Checked);
    EXPECT_EQ(f->Check2->checkState(), Qt::Unchecked);
    EXPECT_EQ(f->Check3->checkState(), Qt::PartiallyChecked) << "2 shows a greyed box";
    EXPECT_EQ(f->Check4->checkState(), Qt::Unchecked);

    QTest::mouseClick(f->Option13, Qt::LeftButton);
    EXPECT_TRUE(f->Frame4->isEnabled());
    EXPECT_TRUE(f->Check3->isEnabled());
    QTest::mouseClick(f->Option14, Qt::LeftButton);
    EXPECT_FALSE(f->Check3->isEnabled());
}

TEST_F(EnvironmentDialogTest, OkStoresTheLogChoice) {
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
        AppState& s = Module1::state();
        s.blnLogOutput = !c.keep;
        std::tie(s.intLogDate, s.intLogAddress, s.intLogSubject, s.intLogMessage) =
            std::tuple(c.before[0], c.before[1], c.before[2], c.before[3]);
        Form2* f = open();
        (c.keep ? f->Option13 : f->Option14)->setChecked(true);
        f->Command1->click();
        EXPECT_EQ(s.blnLogOutput, c.keep);
        EXPECT_EQ((std::array<std::int16_t, 4>{s.intLogDate, s.intLogAddress, s.intLogSubject,
                                               s.intLogMessage}),
                  c.after);
    }

    // Ticks the user sets are what is stored.
    Module1::state().blnLogOutput = true;
    Form2* f = open();
    QTest::mouseClick(f->Check1, Qt::LeftButton);
    QTest::mouseClick(f->Check2, Qt::LeftButton);
    f->Command1->click();
    const AppState& s = Module1::state();
    EXPECT_EQ(s.intLogDate, 0);
    EXPECT_EQ(s.intLogAddress, 1);
}

TEST_F(EnvironmentDialogTest, Label3FollowsTheCustomBox) {
    const struct {
        const char* text;
        const char* caption;
    } cases[] = {
        {"12", "文字(24Bytes)"},  {"", "文字(0Bytes)"},      {"abc", "文字(0Bytes)"},
        {"-5", "文字(-10Bytes)"}, {"12.5", "文字(24Bytes)"}, {"13.5", "文字(28Bytes)"},
        {" 7x", "文字(14Bytes)"}, {"-0.4", "文字(0Bytes)"},  {"40000", "文字(80000Bytes)"},
        {"１２", "文字(0Bytes)"},
    };
    Module1::state().strTerminal = QStringLiteral("Option");
    Form2* f = open();
    for (const auto& c : cases) {
        f->Text1->clear();
        typeText(f->Text1, QString::fromUtf8(c.text));
        EXPECT_EQ(f->Label3->text().toStdString(), c.caption) << c.text;
        EXPECT_EQ(f->Label3->size(), f->Label3->sizeHint()) << c.text;
    }
}

TEST_F(EnvironmentDialogTest, OkStoresTheCustomFigureOnlyWhenItIsOne) {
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
        AppState& s = Module1::state();
        s.strTerminal = QStringLiteral("J-SKY");
        s.intMaxString = 77;
        Form2* f = open();
        QTest::mouseClick(f->Option2, Qt::LeftButton);
        EXPECT_TRUE(f->Text1->isEnabled());
        f->Text1->setText(QString::fromUtf8(c.text));
        f->Command1->click();
        EXPECT_EQ(s.strTerminal, "Option");
        EXPECT_EQ(s.intMaxString, c.stored);
        EXPECT_EQ(main->windowTitle(),
                  QStringLiteral("Korinto - 任意(%1Bytesまで)").arg(c.stored * 2));
        EXPECT_EQ(Form::loaded<Form2>(), nullptr);
    }
}

TEST_F(EnvironmentDialogTest, OkStoresEachPreset) {
    const struct {
        QRadioButton* Form2::*option;
        const char* terminal;
        std::int16_t maxString;
    } cases[] = {
        {&Form2::Option5, "i-mode", 250},   {&Form2::Option6, "J-Phone", 157},
        {&Form2::Option7, "TU-KA", 157},    {&Form2::Option8, "cdmaOne", 950},
        {&Form2::Option9, "Hﾞ", 2450},      {&Form2::Option10, "DoCoMo PHS", 1500},
        {&Form2::Option11, "ASTEL", 470},   {&Form2::Option12, "J-SKY", 3000},
        {&Form2::Option1, "NoLimit", 3000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.terminal);
        Form2* f = open();
        QTest::mouseClick(f->*c.option, Qt::LeftButton);
        EXPECT_FALSE(f->Text1->isEnabled());
        f->Command1->click();
        EXPECT_EQ(Module1::state().strTerminal, QString::fromUtf8(c.terminal));
        EXPECT_EQ(Module1::state().intMaxString, c.maxString);
    }
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Korinto - 文字数制限なし"));
}

TEST_F(EnvironmentDialogTest, UnknownTerminalStoresOptionAnd250) {
    Module1::state().strTerminal = QStringLiteral("Vodafone");
    Module1::state().intMaxString = 100;
    open()->Command1->click();
    EXPECT_EQ(Module1::state().strTerminal, "Option");
    EXPECT_EQ(Module1::state().intMaxString, 250);
}

// Through the menu, as a user does it: the dialog runs modal, and OK recounts at once.
TEST_F(EnvironmentDialogTest, OkFromTheMenuRecountsAfterSwitchingLineBreaks) {
    main->Text1->setText(QStringLiteral("a\r\nb"));
    ASSERT_EQ(main->Label1->text(), "2");
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<Form2*>(QApplication::activeModalWidget());
        if (!f) return;
        QTest::mouseClick(f->Option4, Qt::LeftButton);
        QTest::mouseClick(f->Option5, Qt::LeftButton);
        QTest::keyClick(f->Option5, Qt::Key_Return); // Enter presses OK
        ran = true;
    });
    main->mnuSetting->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(Form::loaded<Form2>(), nullptr);
    EXPECT_TRUE(Module1::state().blnEnter);
    EXPECT_EQ(main->Label1->text(), "4");
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Korinto for i-mode(500Bytesまで)"));
}

TEST_F(EnvironmentDialogTest, CancelAndTheCloseBoxStoreNothing) {
    main->Text1->setText(QStringLiteral("a\r\nb"));
    const QString caption = main->windowTitle();
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        const AppState before = Module1::state();
        Form2* f = open();
        f->show();
        QTest::mouseClick(f->Option12, Qt::LeftButton);
        QTest::mouseClick(f->Option4, Qt::LeftButton);
        QTest::mouseClick(f->Option13, Qt::LeftButton);
        if (closeBox)
            f->close();
        else
            f->Command2->click();
        EXPECT_EQ(Form::loaded<Form2>(), nullptr);
        const AppState& s = Module1::state();
        EXPECT_EQ(s.strTerminal, before.strTerminal);
        EXPECT_EQ(s.intMaxString, before.intMaxString);
        EXPECT_EQ(s.blnEnter, before.blnEnter);
        EXPECT_EQ(s.blnLogOutput, before.blnLogOutput);
        EXPECT_EQ(main->windowTitle(), caption);
        EXPECT_EQ(main->Label1->text(), "2");
    }
}

} // namespace
