// The mail settings dialog: layout, placement, filling, OK exactly as typed, cancel.
#include "settings/mail_dialog.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Drives the mail settings dialog through its widgets and checks what reaches the state behind
// Module1::state(). SetUp shows the main window and then puts a known server, address and name
// into that state, so it has to run before the dialog loads and fills its boxes from them. The
// tests load the dialog through open(), except the OK test, which triggers the menu action to run
// it modally.
class MailDialogTest : public ::testing::Test {
protected:
    TempAppDir dir;
    Form1* main = nullptr;

    void SetUp() override {
        main = showMainWindow();
        AppState& s = Module1::state();
        s.strSmtpServer = QStringLiteral("smtp.example.jp");
        s.strMailAddress = QStringLiteral("me@example.jp");
        s.strName = QStringLiteral("山田 花子");
    }

    Form3* open() {
        auto* dialog = qobject_cast<Form3*>(Form::named("Form3"));
        EXPECT_NE(dialog, nullptr);
        dialog->load();
        return dialog;
    }
};

TEST_F(MailDialogTest, LayoutAsDesigned) {
    Form3* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - メールの設定"));
    EXPECT_EQ(f->size(), QSize(240, 215));
    // Equal minimum and maximum sizes keep the user from resizing the dialog, which matters
    // because the controls sit at set positions.
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // Positions are given in twips, 1440 to the inch, so 15 make a pixel at 96 dpi. Command1 at
    // top 2760 and height 375 then spans 184 to 209 px, inside the 215 px height.
    const struct {
        QWidget* widget;
        QRect twips;
    } placed[] = {
        {f->Text1, {1320, 120, 2175, 270}},    {f->Label4, {240, 480, 3255, 615}},
        {f->Text2, {960, 1440, 2535, 270}},    {f->Text3, {1320, 1920, 2175, 270}},
        {f->Label5, {360, 2280, 2775, 375}},   {f->Command1, {1440, 2760, 975, 375}},
        {f->Command2, {2520, 2760, 975, 375}},
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.widget->geometry(),
                  twips::rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()));
    EXPECT_EQ(f->Label1->text(), QStringLiteral("SMTPサーバ："));
    EXPECT_EQ(f->Label2->text(), QStringLiteral("あなたのメールアドレス："));
    EXPECT_EQ(f->Label3->text(), QStringLiteral("あなたの名前："));
    EXPECT_EQ(f->Label2->pos(), QPoint(8, 80));
    // The label has to be exactly as large as its text needs, so its size follows the font and is
    // not in the table above.
    EXPECT_EQ(f->Label2->size(), f->Label2->sizeHint());
    EXPECT_TRUE(f->Label4->wordWrap());
    EXPECT_TRUE(f->Label4->text().startsWith(QStringLiteral("あなたの加入しているプロバイダ")));
    EXPECT_EQ(f->Label5->text(), QStringLiteral("メールを送った相手の発信者の欄に表示されます。"));
    EXPECT_TRUE(f->Command1->isDefault());
    // The server and address boxes refuse the input method, so keys arrive as plain characters;
    // the name box accepts it because names are typed in Japanese.
    EXPECT_FALSE(f->Text1->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(f->Text2->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(f->Text3->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(MailDialogTest, CentredOverTheMainWindowWhereverItIs) {
    main->move(400, 100);
    main->resize(800, 600);
    Form3* f = open();
    // Compares centres, left plus half the width. The tolerance of 15 twips is one pixel at 96
    // dpi, enough for the rounding of a halved odd width.
    EXPECT_NEAR(f->twipsLeft() + f->twipsWidth() / 2.0,
                main->twipsLeft() + main->twipsWidth() / 2.0, 15);
    EXPECT_NEAR(f->twipsTop() + f->twipsHeight() / 2.0,
                main->twipsTop() + main->twipsHeight() / 2.0, 15);
}

TEST_F(MailDialogTest, FillsAndTabsThroughTheBoxesThenTheButtons) {
    Form3* f = open();
    EXPECT_EQ(f->Text1->text(), "smtp.example.jp");
    EXPECT_EQ(f->Text2->text(), "me@example.jp");
    EXPECT_EQ(f->Text3->text(), QStringLiteral("山田 花子"));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    f->Text1->setFocus();
    // The casts give the list one element type. Starting from Text1 and ending on it again proves
    // that the tab order is a closed ring of five.
    for (QWidget* expected : {(QWidget*)f->Text2, (QWidget*)f->Text3, (QWidget*)f->Command1,
                              (QWidget*)f->Command2, (QWidget*)f->Text1}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isLoaded()) << "no button answers Escape";
}

// From the menu, modal: what is typed is stored exactly, blanks and empty boxes included.
TEST_F(MailDialogTest, OkFromTheMenuStoresExactlyAsTyped) {
    bool ran = false;
    // Has to be queued before trigger(), which blocks while the modal dialog is open; the dialog's
    // own event loop then runs the lambda. If no Form3 is the active modal window, ran stays false
    // and the test stops at the ASSERT.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<Form3*>(QApplication::activeModalWidget());
        if (!f) return;
        f->Text1->clear();
        f->Text2->setText(QStringLiteral("  you@example.jp "));
        f->Text3->clear();
        typeText(f->Text3, QStringLiteral(" 鈴木 "));
        QTest::keyClick(f->Text3, Qt::Key_Return); // Enter presses OK
        ran = true;
    });
    main->mnuSmtp->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(Form::loaded<Form3>(), nullptr);
    const AppState& s = Module1::state();
    // QString compares a null and an empty string as equal, so either one passes here.
    EXPECT_EQ(s.strSmtpServer, QString());
    EXPECT_EQ(s.strMailAddress, QStringLiteral("  you@example.jp "));
    EXPECT_EQ(s.strName, QStringLiteral(" 鈴木 "));
}

TEST_F(MailDialogTest, CancelAndTheCloseBoxStoreNothing) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        Form3* f = open();
        f->show();
        f->Text1->setText("other.example.jp");
        f->Text2->clear();
        f->Text3->setText("x");
        if (closeBox)
            f->close();
        else
            f->Command2->click();
        EXPECT_EQ(Form::loaded<Form3>(), nullptr);
        const AppState& s = Module1::state();
        EXPECT_EQ(s.strSmtpServer, "smtp.example.jp");
        EXPECT_EQ(s.strMailAddress, "me@example.jp");
        EXPECT_EQ(s.strName, QStringLiteral("山田 花子"));
    }
}

} // namespace
