// The mail settings dialog: layout, placement, filling, OK exactly as typed, cancel.
#include "settings/mail_settings_dialog.h"

#include "app/app_state.h"
#include "app/mail_login.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/secret_store.h"
#include "platform/twips.h"
#include "support/test_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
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
    EXPECT_EQ(f->size(), QSize(240, 311));
    EXPECT_EQ(f->minimumSize(), f->maximumSize());
    EXPECT_FALSE(f->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const struct {
        QWidget* widget;
        QRect twips;
    } placed[] = {
        {f->serverBox, {1320, 120, 2175, 270}},  {f->serverNote, {240, 480, 3255, 615}},
        {f->addressBox, {960, 1440, 2535, 270}}, {f->nameBox, {1320, 1920, 2175, 270}},
        {f->nameNote, {360, 2280, 2775, 375}},   {f->loginCheck, {120, 2760, 3375, 255}},
        {f->userBox, {1320, 3120, 2175, 270}},   {f->passwordBox, {1320, 3480, 2175, 270}},
        {f->okButton, {1440, 4200, 975, 375}},   {f->cancelButton, {2520, 4200, 975, 375}},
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
    EXPECT_EQ(f->loginCheck->text(), QStringLiteral("SMTP認証を使う"));
    EXPECT_EQ(f->userBox->accessibleName(), QStringLiteral("ユーザー名"));
    EXPECT_EQ(f->passwordBox->accessibleName(), QStringLiteral("パスワード"));
    EXPECT_EQ(f->passwordBox->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f->userBox->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(f->passwordBox->inputMethodQuery(Qt::ImEnabled).toBool());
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
    // The login boxes take the focus only while the check box is on.
    for (QWidget* expected :
         {(QWidget*)f->addressBox, (QWidget*)f->nameBox, (QWidget*)f->loginCheck,
          (QWidget*)f->okButton, (QWidget*)f->cancelButton, (QWidget*)f->serverBox}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    f->loginCheck->setChecked(true);
    f->loginCheck->setFocus();
    for (QWidget* expected :
         {(QWidget*)f->userBox, (QWidget*)f->passwordBox, (QWidget*)f->okButton}) {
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

// The login in the secret store. Without KORINTO_TEST_SECRET_STORE the tests have no session bus
// (tests/support/test_main.cpp): no store answers. With it set to "keyring", a GNOME Keyring of
// the test's own answers on a private session bus (with_secret_store.sh).
class LoginStoreTest : public MailDialogTest {
protected:
    static bool keyring() { return qEnvironmentVariable("KORINTO_TEST_SECRET_STORE") == "keyring"; }

    // Opens the dialog and waits until the store has answered (the check box may be off).
    MailSettingsDialog* openAndWait() {
        MailSettingsDialog* f = open();
        f->show();
        QTest::qWait(keyring() ? 300 : 50);
        return f;
    }

    void typeLogin(MailSettingsDialog* f, const QString& user, const QString& password) {
        f->loginCheck->click();
        f->userBox->setText(user);
        f->passwordBox->setText(password);
    }

    // The entry in the store itself, not this run's copy.
    static std::optional<QByteArray> stored(const QString& server, const QString& address) {
        const secretstore::Entry e = secretstore::read(maillogin::keyFor(server, address));
        if (e.status != secretstore::Status::Found) return std::nullopt;
        return e.data;
    }
};

TEST_F(LoginStoreTest, KeptInTheStoreUnderServerAndAddressAndForgottenWhenUnchecked) {
    if (!keyring()) GTEST_SKIP() << "needs the test's own keyring";
    const QString password = QStringLiteral("pa55-ワード");
    MailSettingsDialog* f = openAndWait();
    EXPECT_FALSE(f->loginCheck->isChecked());
    EXPECT_FALSE(f->storeNote->isVisible()) << "the store answered";
    EXPECT_FALSE(f->userBox->isEnabled());
    typeLogin(f, "taro", password);
    f->okButton->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return stored("smtp.example.jp", "me@example.jp").has_value(); }, 5000));

    // Blanks around the server or the address do not make it another login.
    appState().smtpServer = QStringLiteral(" smtp.example.jp ");
    f = openAndWait();
    EXPECT_TRUE(f->loginCheck->isChecked());
    EXPECT_EQ(f->userBox->text(), "taro");
    EXPECT_EQ(f->passwordBox->text(), password);
    f->cancelButton->click();

    appState().mailAddress = QStringLiteral("other@example.jp");
    f = openAndWait();
    EXPECT_FALSE(f->loginCheck->isChecked()) << "another address, another login";
    f->cancelButton->click();

    appState().mailAddress = QStringLiteral("me@example.jp");
    f = openAndWait();
    f->loginCheck->click();
    f->okButton->click();
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return !stored("smtp.example.jp", "me@example.jp").has_value(); }, 5000));

    // Nothing of the password in the program's folder.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
        QFile file(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.contains("pa55")) << name.toStdString();
    }
}

TEST_F(LoginStoreTest, WithoutAStoreTheDialogSaysSoAndTheLoginLastsForThisRun) {
    if (keyring()) GTEST_SKIP() << "needs no store at all";
    MailSettingsDialog* f = openAndWait();
    EXPECT_TRUE(f->storeNote->isVisible());
    EXPECT_EQ(f->storeNote->text(), QStringLiteral("鍵の保管庫がなく、今回だけ覚えます。"));
    EXPECT_LE(f->storeNote->sizeHint().width(), f->storeNote->width()) << "one line";
    typeLogin(f, "hanako", "run-only");
    f->okButton->click();

    f = openAndWait();
    EXPECT_TRUE(f->loginCheck->isChecked());
    EXPECT_EQ(f->userBox->text(), "hanako");
    EXPECT_EQ(f->passwordBox->text(), "run-only");
    const maillogin::Found found = maillogin::find("smtp.example.jp", "me@example.jp");
    ASSERT_TRUE(found.login);
    EXPECT_EQ(found.login->password, "run-only");
    EXPECT_FALSE(found.storeAnswered);
    // Cancel keeps it; OK with the check box off drops it.
    f->loginCheck->click();
    f->cancelButton->click();
    EXPECT_TRUE(maillogin::find("smtp.example.jp", "me@example.jp").login);
    f = openAndWait();
    f->loginCheck->click();
    f->okButton->click();
    EXPECT_FALSE(maillogin::find("smtp.example.jp", "me@example.jp").login);
}

} // namespace
