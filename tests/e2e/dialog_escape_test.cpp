// Escape in every dialog, pressed where the focus is as a user presses it: it answers as the
// dialog's cancel button, closing the dialog and keeping only what that button keeps.
#include "addressbook/address_book_file.h"
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "app/mail_login.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "platform/dialog.h"
#include "send/qt_printing.h"
#include "support/test_support.h"
#include "window_links.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

namespace {

const QList<addressbook::Entry> book = {{"a", "a@x"}, {"b", "b@x"}};

// Every setting a dialog could store, in one comparable value.
auto settings(const AppState& s) {
    return std::tuple(s.maxCharacters, s.carrier.text(), s.countLineBreaks, s.smtpServer,
                      s.mailAddress, s.senderName, s.logOutput, s.logDate, s.logSubject,
                      s.logAddress, s.logMessage);
}

// Runs open, which should show the modal dialog of class className; once that dialog is active,
// change runs on it and Escape goes to the control that has the focus. Returns "closed" when the
// dialog went at that key, or what happened instead.
std::string escapeFrom(const char* className, const std::function<void()>& open,
                       const std::function<void(Dialog*)>& change) {
    std::string outcome = std::string("no ") + className + " opened modal";
    // Until the dialog is there: open may run the event loop before it shows the dialog.
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QPointer<Dialog> dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->metaObject()->className() != std::string_view(className)) return;
        timer.stop();
        if (!QTest::qWaitForWindowActive(dialog)) {
            outcome = "the dialog never became active";
        } else {
            change(dialog);
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus->window() != dialog) {
                outcome = "the focus was not in the dialog";
            } else {
                QTest::keyClick(focus, Qt::Key_Escape);
                outcome = dialog && dialog->isLoaded() ? "Escape left it open" : "closed";
            }
        }
        if (dialog && dialog->isLoaded()) dialog->unload();
    });
    timer.start(10);
    open();
    timer.stop();
    return outcome;
}

struct EscapeCase {
    const char* name;
    const char* dialog;
    // Opens the dialog from the main window, as a user would.
    std::function<void(MainWindow*)> open;
    // What the user does in the dialog before pressing Escape.
    std::function<void(Dialog*)> change;
    // The address book file afterwards: the book as 閉じる writes it, or nothing for untouched.
    std::optional<QList<addressbook::Entry>> savedBook;
};

void PrintTo(const EscapeCase& c, std::ostream* os) {
    *os << c.name;
}

void fromMenu(MainWindow* main, const char* action) {
    control<QAction>(main, action)->trigger();
}

// The address book, open beside the main window with its first entry selected, and one of its
// buttons pressed.
void fromBook(MainWindow* main, const char* button) {
    AddressBookWindow* window = WindowLinks::of(main)->addressBook();
    window->showModeless();
    if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "the address book never came up";
    QTreeView* list = control<QTreeView>(window, "addressList");
    list->setCurrentIndex(list->model()->index(0, 0));
    control<QPushButton>(window, button)->click();
}

void typeEntry(Dialog* dialog) {
    control<QLineEdit>(dialog, "nameBox")->setText(QStringLiteral("鈴木"));
    control<QLineEdit>(dialog, "addressBox")->setText(QStringLiteral("suzuki@example.jp"));
}

class DialogEscape : public ::testing::TestWithParam<EscapeCase> {
protected:
    TempAppDir dir;
    MainWindow* main = nullptr;

    void SetUp() override {
        dir.write("address1.dat", addressbook::format(book));
        main = showMainWindow();
        AppState& s = appState();
        s.smtpServer = QStringLiteral("smtp.example.jp");
        s.mailAddress = QStringLiteral("me@example.jp");
    }
};

TEST_P(DialogEscape, AnswersAsItsCancelButton) {
    const EscapeCase& c = GetParam();
    const auto before = settings(appState());
    EXPECT_EQ(escapeFrom(
                  c.dialog, [&] { c.open(main); }, c.change),
              "closed");
    EXPECT_EQ(settings(appState()), before) << "a setting was stored";
    std::optional<maillogin::Found> login;
    QObject context;
    maillogin::findLater(appState().smtpServer, appState().mailAddress, &context,
                         [&](const maillogin::Found& found) { login = found; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return login.has_value(); }));
    EXPECT_FALSE(login->login) << "a login was kept";
    EXPECT_EQ(control<BodyEdit>(main, "bodyBox")->text(), "") << "the key reached the main window";
    // An entry dialog's Escape ends that dialog only. The book, unchanged, is not rewritten.
    AddressBookWindow* window = loadedWindow<AddressBookWindow>();
    EXPECT_EQ(window && window->isVisible(), std::string_view(c.dialog).ends_with("EntryDialog"))
        << "the address book is open afterwards";
    if (window) window->unload();
    EXPECT_EQ(dir.read("address1.dat"), addressbook::format(c.savedBook.value_or(book)));
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogEscape,
    ::testing::Values(
        EscapeCase{"environment", "EnvironmentDialog",
                   [](MainWindow* m) { fromMenu(m, "environmentAction"); },
                   [](Dialog* d) {
                       control<QRadioButton>(d, "jSkyOption")->click();
                       control<QRadioButton>(d, "lineBreaksCountedOption")->click();
                       control<QRadioButton>(d, "keepLogOption")->click();
                   },
                   std::nullopt},
        EscapeCase{"mail_settings", "MailSettingsDialog",
                   [](MainWindow* m) { fromMenu(m, "mailSettingsAction"); },
                   [](Dialog* d) {
                       control<QLineEdit>(d, "serverBox")->setText("other.example.jp");
                       control<QLineEdit>(d, "nameBox")->setText(QStringLiteral("山田"));
                       control<QCheckBox>(d, "loginCheck")->click();
                       control<QLineEdit>(d, "userBox")->setText("taro");
                       control<QLineEdit>(d, "passwordBox")->setText("secret");
                       control<QLineEdit>(d, "serverBox")->setFocus();
                   },
                   std::nullopt},
        // The book keeps what was done in it, as 閉じる keeps it.
        EscapeCase{"address_book", "AddressBookWindow",
                   [](MainWindow* m) { fromMenu(m, "addressBookAction"); },
                   [](Dialog* d) {
                       QTreeView* list = control<QTreeView>(d, "addressList");
                       list->setCurrentIndex(list->model()->index(0, 0));
                       control<QPushButton>(d, "deleteButton")->click();
                       list->setFocus();
                   },
                   QList<addressbook::Entry>{{"b", "b@x"}}},
        EscapeCase{"add_entry", "AddEntryDialog", [](MainWindow* m) { fromBook(m, "addButton"); },
                   typeEntry, std::nullopt},
        EscapeCase{"edit_entry", "EditEntryDialog",
                   [](MainWindow* m) { fromBook(m, "editButton"); }, typeEntry, std::nullopt},
        EscapeCase{"about", "AboutBox", [](MainWindow* m) { fromMenu(m, "aboutAction"); },
                   [](Dialog*) {}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
