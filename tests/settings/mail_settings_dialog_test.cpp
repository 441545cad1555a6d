// The mail settings dialog: layout, placement, filling, OK exactly as typed, cancel.
#include "settings/mail_settings_dialog.h"

#include "app/app_state.h"
#include "app/mail_login.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/outer_frame.h"
#include "platform/secret_store.h"
#include "platform/twips.h"
#include "support/test_support.h"
#include "test_keyring.h"
#include "window_links.h"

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

// Drives the mail settings dialog through its named controls and checks what reaches appState()
// and, for the SMTP login, the secret store. SetUp fills the state first, because the dialog takes
// its boxes from it when open() loads it. The login tests build on the same fixture: server and
// address together name a login, OK hands it to the store in the background, and a copy for this
// run covers a store that refuses. Since the store answers later through the event loop, those
// tests wait or poll before they check.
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

    // Loads the dialog, which fills the boxes, but leaves it hidden. A test that needs focus or
    // visible labels has to call show() itself.
    MailSettingsDialog* open() {
        auto* dialog = WindowLinks::of(main)->mailSettingsDialog();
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
    // At 96 dpi 15 twips make a pixel, so the check box {120, 2760, 3375, 255} is expected at 8,
    // 184 with a size of 225 by 17. The buttons end at (4200 + 375) / 15 = 305 px, inside the
    // height of 311.
    const struct {
        QWidget* widget;
        QRect twips;
    } placed[] = {
        {control<DirectInputLineEdit>(f, "serverBox"), {1320, 120, 2175, 270}},
        {control<QLabel>(f, "serverNote"), {240, 480, 3255, 615}},
        {control<DirectInputLineEdit>(f, "addressBox"), {960, 1440, 2535, 270}},
        {control<QLineEdit>(f, "nameBox"), {1320, 1920, 2175, 270}},
        {control<QLabel>(f, "nameNote"), {360, 2280, 2775, 375}},
        {control<QCheckBox>(f, "loginCheck"), {120, 2760, 3375, 255}},
        {control<DirectInputLineEdit>(f, "userBox"), {1320, 3120, 2175, 270}},
        {control<DirectInputLineEdit>(f, "passwordBox"), {1320, 3480, 2175, 270}},
        {control<QPushButton>(f, "okButton"), {1440, 4200, 975, 375}},
        {control<QPushButton>(f, "cancelButton"), {2520, 4200, 975, 375}},
    };
    for (const auto& p : placed)
        EXPECT_EQ(p.widget->geometry(),
                  twips::rect(p.twips.x(), p.twips.y(), p.twips.width(), p.twips.height()));
    EXPECT_EQ(control<QLabel>(f, "serverLabel")->text(), QStringLiteral("SMTPサーバ："));
    EXPECT_EQ(control<QLabel>(f, "addressLabel")->text(),
              QStringLiteral("あなたのメールアドレス："));
    EXPECT_EQ(control<QLabel>(f, "nameLabel")->text(), QStringLiteral("あなたの名前："));
    EXPECT_EQ(control<QLabel>(f, "addressLabel")->pos(), QPoint(8, 80));
    // This label is sized by its text and font, so it is checked against its own size hint instead
    // of a rectangle in the table.
    EXPECT_EQ(control<QLabel>(f, "addressLabel")->size(),
              control<QLabel>(f, "addressLabel")->sizeHint());
    EXPECT_TRUE(control<QLabel>(f, "serverNote")->wordWrap());
    EXPECT_TRUE(control<QLabel>(f, "serverNote")
                    ->text()
                    .startsWith(QStringLiteral("あなたの加入しているプロバイダ")));
    EXPECT_EQ(control<QLabel>(f, "nameNote")->text(),
              QStringLiteral("メールを送った相手の発信者の欄に表示されます。"));
    EXPECT_TRUE(control<QPushButton>(f, "okButton")->isDefault());
    EXPECT_FALSE(
        control<DirectInputLineEdit>(f, "serverBox")->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(
        control<DirectInputLineEdit>(f, "addressBox")->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_TRUE(control<QLineEdit>(f, "nameBox")->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_EQ(control<QCheckBox>(f, "loginCheck")->text(), QStringLiteral("SMTP認証を使う"));
    EXPECT_EQ(control<DirectInputLineEdit>(f, "userBox")->accessibleName(),
              QStringLiteral("ユーザー名"));
    EXPECT_EQ(control<DirectInputLineEdit>(f, "passwordBox")->accessibleName(),
              QStringLiteral("パスワード"));
    // Password mode shows placeholder characters on screen, while text() still returns what was
    // typed; the login tests below rely on that to compare it.
    EXPECT_EQ(control<DirectInputLineEdit>(f, "passwordBox")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(
        control<DirectInputLineEdit>(f, "userBox")->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(
        control<DirectInputLineEdit>(f, "passwordBox")->inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST_F(MailDialogTest, CentredOverTheMainWindowWhereverItIs) {
    main->move(400, 100);
    main->resize(800, 600);
    MailSettingsDialog* f = open();
    // The main window is measured with its outer frame. Without any frame its centre would lie at
    // 400 + 800 / 2 = 800 px, and a dialog 240 px wide would start at 680. One pixel, 15 twips at
    // 96 dpi, is allowed for rounding.
    EXPECT_NEAR(f->twipsLeft() + f->twipsWidth() / 2.0,
                outerframe::left(*main) + outerframe::width(*main) / 2.0, 15);
    EXPECT_NEAR(f->twipsTop() + f->twipsHeight() / 2.0,
                outerframe::top(*main) + outerframe::height(*main) / 2.0, 15);
}

TEST_F(MailDialogTest, FillsAndTabsThroughTheBoxesThenTheButtons) {
    MailSettingsDialog* f = open();
    EXPECT_EQ(control<DirectInputLineEdit>(f, "serverBox")->text(), "smtp.example.jp");
    EXPECT_EQ(control<DirectInputLineEdit>(f, "addressBox")->text(), "me@example.jp");
    EXPECT_EQ(control<QLineEdit>(f, "nameBox")->text(), QStringLiteral("山田 花子"));
    f->show();
    // Focus and key events need a window that is really on screen, so the test stops here if it
    // does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
    f->activateWindow();
    control<DirectInputLineEdit>(f, "serverBox")->setFocus();
    // The login boxes take the focus only while the check box is on.
    for (QWidget* expected :
         {(QWidget*)control<DirectInputLineEdit>(f, "addressBox"),
          (QWidget*)control<QLineEdit>(f, "nameBox"), (QWidget*)control<QCheckBox>(f, "loginCheck"),
          (QWidget*)control<QPushButton>(f, "okButton"),
          (QWidget*)control<QPushButton>(f, "cancelButton"),
          (QWidget*)control<DirectInputLineEdit>(f, "serverBox")}) {
        // The key goes to whichever widget has the focus now, so every step continues from the one
        // before and the first wrong stop shows up in the trace of the following ones.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    // Checking the box enables the two login boxes, which puts them into the tab order between the
    // check box and OK. The walk ends at OK because the rest of the ring was covered above.
    control<QCheckBox>(f, "loginCheck")->setChecked(true);
    control<QCheckBox>(f, "loginCheck")->setFocus();
    for (QWidget* expected : {(QWidget*)control<DirectInputLineEdit>(f, "userBox"),
                              (QWidget*)control<DirectInputLineEdit>(f, "passwordBox"),
                              (QWidget*)control<QPushButton>(f, "okButton")}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(f, Qt::Key_Escape);
    EXPECT_FALSE(f->isLoaded()) << "Escape answers as キャンセル";
}

// From the menu, modal: what is typed is stored exactly, blanks and empty boxes included.
TEST_F(MailDialogTest, OkFromTheMenuStoresExactlyAsTyped) {
    bool ran = false;
    // Queued before the action is triggered, since trigger() returns only when the modal dialog
    // has closed. The lambda runs inside the dialog's event loop, and ran shows that it got to the
    // end and did not leave at the null check.
    QTimer::singleShot(0, [&] {
        auto* f = qobject_cast<MailSettingsDialog*>(QApplication::activeModalWidget());
        if (!f) return;
        control<DirectInputLineEdit>(f, "serverBox")->clear();
        control<DirectInputLineEdit>(f, "addressBox")->setText(QStringLiteral("  you@example.jp "));
        control<QLineEdit>(f, "nameBox")->clear();
        typeText(control<QLineEdit>(f, "nameBox"), QStringLiteral(" 鈴木 "));
        QTest::keyClick(control<QLineEdit>(f, "nameBox"), Qt::Key_Return); // Enter presses OK
        ran = true;
    });
    control<QAction>(main, "mailSettingsAction")->trigger();
    ASSERT_TRUE(ran);
    EXPECT_EQ(loadedWindow<MailSettingsDialog>(), nullptr);
    const AppState& s = appState();
    // The cleared server box must overwrite the earlier value with an empty string; QString treats
    // null and empty as equal in this comparison.
    EXPECT_EQ(s.smtpServer, QString());
    EXPECT_EQ(s.mailAddress, QStringLiteral("  you@example.jp "));
    EXPECT_EQ(s.senderName, QStringLiteral(" 鈴木 "));
}

TEST_F(MailDialogTest, CancelAndTheCloseBoxStoreNothing) {
    // Both ways out must unload the dialog, so the second round loads it afresh and again starts
    // from the unchanged state.
    for (const bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "cancel");
        MailSettingsDialog* f = open();
        f->show();
        control<DirectInputLineEdit>(f, "serverBox")->setText("other.example.jp");
        control<DirectInputLineEdit>(f, "addressBox")->clear();
        control<QLineEdit>(f, "nameBox")->setText("x");
        if (closeBox)
            f->close();
        else
            control<QPushButton>(f, "cancelButton")->click();
        EXPECT_EQ(loadedWindow<MailSettingsDialog>(), nullptr);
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
    // Tells which of the two environments the run has. A test that needs the other one skips
    // itself, so a single run does not cover all the login tests.
    static bool keyring() { return testkeyring::running(); }

    // Runs after failed and skipped tests too, so a login kept in the store does not leak into the
    // next test. It forgets just this one pair: a test that keeps a login under another server or
    // address has to remove it itself. The limit is reset because the silent store test shortens
    // it.
    void TearDown() override {
        maillogin::forget("smtp.example.jp", "me@example.jp");
        secretstore::setAnswerLimit({});
    }

    // Opens the dialog and waits until the login is known (the check box may be off).
    MailSettingsDialog* openAndWait() {
        MailSettingsDialog* f = open();
        f->show();
        // Waits a set time instead of polling, because finding no login changes nothing on screen
        // that could be waited for.
        QTest::qWait(keyring() ? 300 : 50);
        return f;
    }

    // click() toggles, so the check box must be off on entry; with a login already filled in, this
    // would switch it off. It also acts like a user's click, which makes the dialog ask the store
    // whether it can keep a login.
    void typeLogin(MailSettingsDialog* f, const QString& user, const QString& password) {
        control<QCheckBox>(f, "loginCheck")->click();
        control<DirectInputLineEdit>(f, "userBox")->setText(user);
        control<DirectInputLineEdit>(f, "passwordBox")->setText(password);
    }

    // The entry in the store itself, not this run's copy.
    static std::optional<QByteArray> stored(const QString& server, const QString& address) {
        std::optional<secretstore::Entry> answer;
        // Declared after answer and therefore destroyed before it. The callback writes to answer
        // by reference, so the object it is bound to must not outlive that variable.
        QObject context;
        secretstore::readLater(maillogin::keyFor(server, address), &context,
                               [&](const secretstore::Entry& e) { answer = e; });
        // Runs the event loop until the callback fires, for at most 15 seconds. A timeout, a
        // failed read and an absent entry all come back as nullopt, so an empty result alone does
        // not say which it was.
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 15000) ||
            answer->status != secretstore::Status::Found)
            return std::nullopt;
        return answer->data;
    }

    // Asks the way the program does, so unlike stored() it also sees the copy held for this run.
    // After a timeout it records a failure and returns a default Found.
    static maillogin::Found find() {
        std::optional<maillogin::Found> found;
        QObject context;
        maillogin::findLater("smtp.example.jp", "me@example.jp", &context,
                             [&](const maillogin::Found& f) { found = f; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return found.has_value(); }, 15000));
        return found.value_or(maillogin::Found{});
    }
};

TEST_F(LoginStoreTest, KeptInTheStoreUnderServerAndAddressAndForgottenWhenUnchecked) {
    if (!keyring()) GTEST_SKIP() << "needs the test's own keyring";
    // Mixes ASCII and Japanese to show that the text survives the trip through the store as bytes.
    // The ASCII part is what the folder scan below looks for.
    const QString password = QStringLiteral("pa55-ワード");
    MailSettingsDialog* f = openAndWait();
    EXPECT_FALSE(control<QCheckBox>(f, "loginCheck")->isChecked());
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible());
    EXPECT_FALSE(control<DirectInputLineEdit>(f, "userBox")->isEnabled());
    typeLogin(f, "taro", password);
    // Gives the store time to answer the question raised by the click; a failure would have made
    // the note visible by now.
    QTest::qWait(300);
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible()) << "the store answered";
    control<QPushButton>(f, "okButton")->click();
    // The file appears some time after the click, once the store has taken the login, hence the
    // polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dir.exists(maillogin::keptLoginsFile); }, 5000));
    // One line per login, ended by CR LF: the kind, the server and the address. Neither the user
    // name nor the password is in it.
    EXPECT_EQ(dir.read(maillogin::keptLoginsFile), "smtp smtp.example.jp me@example.jp\r\n");
    EXPECT_TRUE(stored("smtp.example.jp", "me@example.jp"));

    // Blanks around the server or the address do not make it another login.
    appState().smtpServer = QStringLiteral(" smtp.example.jp ");
    f = openAndWait();
    EXPECT_TRUE(control<QCheckBox>(f, "loginCheck")->isChecked());
    EXPECT_EQ(control<DirectInputLineEdit>(f, "userBox")->text(), "taro");
    EXPECT_EQ(control<DirectInputLineEdit>(f, "passwordBox")->text(), password);
    control<QPushButton>(f, "cancelButton")->click();

    appState().mailAddress = QStringLiteral("other@example.jp");
    f = openAndWait();
    EXPECT_FALSE(control<QCheckBox>(f, "loginCheck")->isChecked())
        << "another address, another login";
    control<QPushButton>(f, "cancelButton")->click();

    // Nothing of the password in the program's folder.
    for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
        EXPECT_FALSE(dir.read(name).contains("pa55")) << name.toStdString();

    // Back to the first address, so the kept login is found again and the check box comes up on;
    // the click below therefore turns it off.
    appState().mailAddress = QStringLiteral("me@example.jp");
    f = openAndWait();
    control<QCheckBox>(f, "loginCheck")->click();
    control<QPushButton>(f, "okButton")->click();
    // Checked without waiting, as the file must be gone when the click returns. The removal from
    // the store finishes later and is polled for.
    EXPECT_FALSE(dir.exists(maillogin::keptLoginsFile)) << "no login kept, no file";
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return !stored("smtp.example.jp", "me@example.jp").has_value(); }, 5000));
}

// The user cleared the keyring: the file still names the login, which reads as none.
TEST_F(LoginStoreTest, AKeptLoginGoneFromTheStoreIsNoLogin) {
    if (!keyring()) GTEST_SKIP() << "needs the test's own keyring";
    maillogin::keep("smtp.example.jp", "me@example.jp", {"taro", "pw"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return dir.exists(maillogin::keptLoginsFile); }, 5000));
    // Removes the entry directly in the store, bypassing maillogin, so that the list of kept
    // logins still names it.
    secretstore::removeLater(maillogin::keyFor("smtp.example.jp", "me@example.jp"));
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return !stored("smtp.example.jp", "me@example.jp").has_value(); }, 5000));
    const maillogin::Found found = find();
    EXPECT_FALSE(found.login);
    // The store did answer, just without an entry. That must stay distinct from a store that
    // failed, or the dialog would show its note for no reason.
    EXPECT_FALSE(found.storeFailed);
    MailSettingsDialog* f = openAndWait();
    EXPECT_FALSE(control<QCheckBox>(f, "loginCheck")->isChecked());
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible());
}

// A keyring that is locked and answers nothing: the dialog asks it nothing while no login was
// kept, and a login typed then is kept for this run with the note.
TEST_F(LoginStoreTest, ASilentStoreIsNotAskedUnlessALoginIsWantedAndTheTypedOneStays) {
    if (!keyring()) GTEST_SKIP() << "needs the test's own keyring";
    // A short limit keeps the test quick: each wait of limit + 500 = 1500 ms is sure to outlast a
    // question that fails after 1000 ms.
    const std::chrono::milliseconds limit{1000};
    secretstore::setAnswerLimit(limit);
    // Silences the keyring for as long as this object lives. It is destroyed at the end of the
    // test body, before TearDown asks the store to forget the login. Without the check that it is
    // active, the test could pass against a store that answers.
    testkeyring::Silenced silenced;
    ASSERT_TRUE(silenced.active());

    // A question would come back failed once the limit is over, and show the note.
    MailSettingsDialog* f = openAndWait();
    QTest::qWait(int(limit.count()) + 500);
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible()) << "the store was asked";
    EXPECT_FALSE(control<QCheckBox>(f, "loginCheck")->isChecked());
    control<QPushButton>(f, "okButton")->click();
    f = openAndWait();
    QTest::qWait(int(limit.count()) + 500);
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible()) << "OK asked the store";

    // Wanting a login asks the store whether it will keep one.
    typeLogin(f, "hanako", "typed-while-silent");
    // The note can come only after the limit of 1000 ms has run out, so the wait allows 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(f, "storeNote")->isVisible(); },
                                int(limit.count()) + 1000));
    control<QPushButton>(f, "okButton")->click();
    // Still on its way to the store, the login is shown on reopening; once the store has let the
    // limit pass, the note says it lasts for this run.
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "on its way");
        if (refused) QTest::qWait(int(limit.count()) + 500);
        f = openAndWait();
        EXPECT_TRUE(control<QCheckBox>(f, "loginCheck")->isChecked());
        EXPECT_EQ(control<DirectInputLineEdit>(f, "userBox")->text(), "hanako");
        EXPECT_EQ(control<DirectInputLineEdit>(f, "passwordBox")->text(), "typed-while-silent");
        EXPECT_EQ(control<QLabel>(f, "storeNote")->isVisible(), refused);
        control<QPushButton>(f, "cancelButton")->click();
        const maillogin::Found found = find();
        ASSERT_TRUE(found.login);
        EXPECT_EQ(found.login->password, "typed-while-silent");
        // While the store may still accept the login, it is not yet reported as lasting for this
        // run only; that changes with the refusal.
        EXPECT_EQ(found.thisRunOnly, refused);
    }
    // The file lists logins the store has accepted, and this one never was.
    EXPECT_FALSE(dir.exists(maillogin::keptLoginsFile));
}

TEST_F(LoginStoreTest, WithoutAStoreTheDialogSaysSoAndTheLoginLastsForThisRun) {
    if (keyring()) GTEST_SKIP() << "needs no store at all";
    MailSettingsDialog* f = openAndWait();
    EXPECT_FALSE(control<QLabel>(f, "storeNote")->isVisible())
        << "no login kept: no store was asked";
    typeLogin(f, "hanako", "run-only");
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<QLabel>(f, "storeNote")->isVisible(); }));
    EXPECT_EQ(control<QLabel>(f, "storeNote")->text(),
              QStringLiteral("鍵の保管庫がなく、今回だけ覚えます。"));
    // The width the text wants must fit the label, otherwise the end of the message would be cut
    // off.
    EXPECT_LE(control<QLabel>(f, "storeNote")->sizeHint().width(),
              control<QLabel>(f, "storeNote")->width())
        << "one line";
    control<QPushButton>(f, "okButton")->click();
    // The refusal arrives after the click, so find() is repeated until it reports the login as
    // held for this run only. Reopening earlier could show the dialog without its note.
    ASSERT_TRUE(QTest::qWaitFor([] { return find().thisRunOnly; })) << "the store refused it";

    f = openAndWait();
    EXPECT_TRUE(control<QCheckBox>(f, "loginCheck")->isChecked());
    EXPECT_EQ(control<DirectInputLineEdit>(f, "userBox")->text(), "hanako");
    EXPECT_EQ(control<DirectInputLineEdit>(f, "passwordBox")->text(), "run-only");
    EXPECT_TRUE(control<QLabel>(f, "storeNote")->isVisible());
    const maillogin::Found found = find();
    ASSERT_TRUE(found.login);
    EXPECT_EQ(found.login->password, "run-only");
    EXPECT_TRUE(found.thisRunOnly);
    EXPECT_FALSE(dir.exists(maillogin::keptLoginsFile));
    // Cancel keeps it; OK with the check box off drops it.
    control<QCheckBox>(f, "loginCheck")->click();
    control<QPushButton>(f, "cancelButton")->click();
    EXPECT_TRUE(find().login);
    f = openAndWait();
    // Cancel left the login alone, so the check box came up on again and this click turns it off.
    // OK then drops the copy for this run as well.
    control<QCheckBox>(f, "loginCheck")->click();
    control<QPushButton>(f, "okButton")->click();
    EXPECT_FALSE(find().login);
}

} // namespace
