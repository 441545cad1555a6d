// The mail settings dialog: layout, placement, filling, OK exactly as typed, cancel.
#include "settings/mail_settings_dialog.h"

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

class MailDialogTest : public ::testing::Test {
protected:
    TempAppDir dir;
    MainWindow* main = nullptr;

    void SetUp() override {
        main = showMainWindow();
        AppState& s = appState();
        s.smtpServer = QStringLiteral("smtp.example.jp");
        s.mailAddress = QStringLiteral("me@example.jp");
        s.senderName = QStringLiteral("山田 花子");
    }

    MailSettingsDialog* open() {
        auto* dialog = Form::loadedOrNew<MailSettingsDialog>();
        EXPECT_NE(dialog, nullptr);
        dialog->load();
        return dialog;
    }
};

TEST_F(MailDialogTest, LayoutAsDesigned) {
    MailSettingsDialog* f = open();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korinto - メールの設定"));
    EXPECT_EQ(f->size(), QSize(240, 215));
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const struct {
        QWidget* widget;
        QRect twips;
    } placed[] = {
        {f->serverBox, {1320, 120, 2175, 270}},    {f->serverNote, {240, 480, 3255, 615}},
        {f->addressBox, {960, 1440, 2535, 270}},   {f->nameBox, {1320, 1920, 2175, 270}},
        {f->nameNote, {360, 2280, 2775, 375}},     {f->okButton, {1440, 2760, 975, 375}},
        {f->cancelButton, {2520, 2760, 975, 375}},
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.widget->geometry(),
                  twips::rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()));
    EXPECT_EQ(f->serverLabel->text(), QStringLiteral("SMTPサーバ："));
    EXPECT_EQ(f->addressLabel->text(), QStringLiteral("あなたのメールアドレス："));
    EXPECT_EQ(f->nameLabel->text(), QStringLiteral("あなたの名前："));
    EXPECT_EQ(f->addressLabel->pos(), QPoint(8, 80));
    EXPECT_EQ(f->addressLabel->size(), f->addressLabel->sizeHint());
    EXPECT_TRUE(f->serverNote->wordWrap());
    EXPECT_TRUE(f->serverNote->text().startsWith(QStringLiteral("あなたの加入しているプロバイダ")));
    EXPECT_EQ(f->nameNote->text(),
              QStringLiteral("メールを送った相手の発信者の欄に表示されます。"));
    EXPECT_TRUE(f->okButton->isDefault());
    EXPECT_FALSE(f->serverBox->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(f->addressBox->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(f->nameBox->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(MailDialogTest, CentredOverTheMainWindowWhereverItIs) {
    main->move(400, 100);
    main->resize(800, 600);
    MailSettingsDialog* f = open();
    EXPECT_NEAR(f->twipsLeft() + f->twipsWidth() / 2.0,
                main->twipsLeft() + main->twipsWidth() / 2.0, 15);
    EXPECT_NEAR(f->twipsTop() + f->twipsHeight() / 2.0,
                main->twipsTop() + main->twipsHeight() / 2.0, 15);
}

TEST_F(MailDialogTest, FillsAndTabsThroughTheBoxesThenTheButtons) {
    MailSettingsDialog* f = open();
    EXPECT_EQ(f->serverBox->text(), "smtp.example.jp");
    EXPECT_EQ(f->addressBox->text(), "me@example.jp");
    EXPECT_EQ(f->nameBox->text(), QStringLiteral("山田 花子"));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    f->serverBox->setFocus();
    for (QWidget* expected : {(QWidget*)f->addressBox, (QWidget*)f->nameBox, (QWidget*)f->okButton,
                              (QWidget*)f->cancelButton, (QWidget*)f->serverBox}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_TRUE(f->isLoaded()) << "no button answers Escape";
}

// From the menu, modal: what is typed is stored exactly, blanks and empty boxes included.
TEST_F(MailDialogTest, OkFromTheMenuStoresExactlyAsTyped) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<MailSettingsDialog*>(QApplication::activeModalWidget());
        if (!f) return;
        f->serverBox->clear();
        f->addressBox->setText(QStringLiteral("  you@example.jp "));
        f->nameBox->clear();
        typeText(f->nameBox, QStringLiteral(" 鈴木 "));
        QTest::keyClick(f->nameBox, Qt::Key_Return); // Enter presses OK
        ran = true;
    });
    main->mailSettingsAction->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(Form::loaded<MailSettingsDialog>(), nullptr);
    const AppState& s = appState();
    EXPECT_EQ(s.smtpServer, QString());
    EXPECT_EQ(s.mailAddress, QStringLiteral("  you@example.jp "));
    EXPECT_EQ(s.senderName, QStringLiteral(" 鈴木 "));
}

TEST_F(MailDialogTest, CancelAndTheCloseBoxStoreNothing) {
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        MailSettingsDialog* f = open();
        f->show();
        f->serverBox->setText("other.example.jp");
        f->addressBox->clear();
        f->nameBox->setText("x");
        if (closeBox)
            f->close();
        else
            f->cancelButton->click();
        EXPECT_EQ(Form::loaded<MailSettingsDialog>(), nullptr);
        const AppState& s = appState();
        EXPECT_EQ(s.smtpServer, "smtp.example.jp");
        EXPECT_EQ(s.mailAddress, "me@example.jp");
        EXPECT_EQ(s.senderName, QStringLiteral("山田 花子"));
    }
}

} // namespace
