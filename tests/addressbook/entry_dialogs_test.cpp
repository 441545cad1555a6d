// The add and edit dialogs in Qt Test: layout, placement, the OK rules, add, edit and cancel.
#include "addressbook/entry_dialogs.h"

#include "address_book_fixture.h"
#include "platform/direct_input_line_edit.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>
#include <string_view>

namespace {

using addressbook::Entry;

const QString emptyAddress = QStringLiteral("メールアドレスが入力されていません。");
const QString errorTitle = QStringLiteral("Korinto - エラー");

class EntryDialogTest : public AddressBookTest {};

TEST_F(EntryDialogTest, LayoutPlacementAndInputMethods) {
    writeBook(lettered("ab"));
    AddressBookWindow* book = openBook();
    book->move(300, 200);
    // Positions count from 1, so this selects "a" with "a@x", the texts the edit pass expects to
    // find in its boxes. The add pass runs first and must leave both the list and this selection
    // usable.
    select(book, 1);
    for (const char* command : {"addButton", "editButton"}) {
        // The string_view makes this a comparison of characters; two const char* values would
        // compare addresses.
        const bool add = command == std::string_view("addButton");
        SCOPED_TRACE(add ? "AddEntryDialog" : "EditEntryDialog");
        // The first callable opens the dialog and the second checks it while it is open. The
        // result is kept because a click that opened nothing would skip every expectation inside
        // and still pass.
        const bool ran = withModal<EntryDialog>(
            [&] { button(book, command)->click(); },
            [&](EntryDialog* dialog) {
                EXPECT_EQ(qobject_cast<AddEntryDialog*>(dialog) != nullptr, add);
                const auto* nameLabel = control<QLabel>(dialog, "nameLabel");
                const auto* addressLabel = control<QLabel>(dialog, "addressLabel");
                auto* nameBox = control<QLineEdit>(dialog, "nameBox");
                auto* addressBox = control<DirectInputLineEdit>(dialog, "addressBox");
                const auto* omittedNameNote = control<QLabel>(dialog, "omittedNameNote");
                auto* okButton = button(dialog, "okButton");
                auto* cancelButton = button(dialog, "cancelButton");
                EXPECT_EQ(dialog->windowTitle(), add ? QStringLiteral("Korinto - アドレスの追加")
                                                     : QStringLiteral("Korinto - アドレスの編集"));
                // Sizes are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so
                // 3345 by 1905 comes to 223 by 127.
                EXPECT_EQ(dialog->size(), QSize(twips::toPixels(3345), twips::toPixels(1905)));
                // Equal minimum and maximum sizes mean the user cannot resize the dialog, so the
                // fixed rectangles below hold for as long as it is open.
                EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
                EXPECT_EQ(nameLabel->text(), QStringLiteral("名前："));
                EXPECT_EQ(nameLabel->pos(), QPoint(16, 16));
                EXPECT_EQ(addressLabel->text(), QStringLiteral("アドレス："));
                EXPECT_EQ(addressLabel->pos(), QPoint(16, 40));
                EXPECT_EQ(nameBox->geometry(), twips::rect(1080, 240, 2055, 270));
                EXPECT_EQ(addressBox->geometry(), twips::rect(1080, 600, 2055, 270));
                EXPECT_EQ(omittedNameNote->geometry(), twips::rect(405, 960, 2535, 375));
                EXPECT_TRUE(omittedNameNote->wordWrap());
                EXPECT_EQ(omittedNameNote->font().pointSizeF(), 8.25);
                EXPECT_EQ(okButton->geometry(), twips::rect(465, 1440, 1095, 375));
                EXPECT_EQ(cancelButton->geometry(), twips::rect(1785, 1440, 1095, 375));
                EXPECT_EQ(okButton->text(), QStringLiteral("OK"));
                EXPECT_EQ(cancelButton->text(), QStringLiteral("キャンセル"));
                EXPECT_TRUE(okButton->isDefault());
                // An autoDefault button takes over as the default while it has focus. Both flags
                // must be off for Enter to stay with OK.
                EXPECT_FALSE(cancelButton->isDefault() || cancelButton->autoDefault());
                // With input methods off, keys reach the address box directly. The name box needs
                // them on, or Japanese names could not be composed.
                EXPECT_FALSE(addressBox->inputMethodQuery(Qt::ImEnabled).toBool());
                EXPECT_TRUE(nameBox->inputMethodQuery(Qt::ImEnabled).toBool());
                EXPECT_EQ(tabChain(nameBox, 5),
                          (QList<QWidget*>{nameBox, addressBox, okButton, cancelButton}));
                // Centred on the address book both ways.
                EXPECT_NEAR(dialog->twipsTop(),
                            book->twipsTop() + book->twipsHeight() / 2.0 -
                                dialog->twipsHeight() / 2.0,
                            twips::perPixel);
                // A tolerance of one pixel is needed because half the difference may fall between
                // pixels: a dialog 223 wide over a window 600 wide would start 188.5 from its left
                // edge.
                EXPECT_NEAR(dialog->twipsLeft(),
                            book->twipsLeft() + book->twipsWidth() / 2.0 -
                                dialog->twipsWidth() / 2.0,
                            twips::perPixel);
                EXPECT_EQ(nameBox->text(), add ? QString() : QStringLiteral("a"));
                EXPECT_EQ(addressBox->text(), add ? QString() : QStringLiteral("a@x"));
                // Ends this dialog inside the callback, so the next pass opens its own over the
                // same book.
                dialog->unload();
            });
        EXPECT_TRUE(ran);
    }
}

// Only an empty name is replaced by the address: "" with "a@x" is stored as "a@x" twice, while two
// spaces are stored as they are because nothing is trimmed. An empty address is refused even when
// a name is given.
TEST_F(EntryDialogTest, OkRules) {
    const QString quoteOrBreak =
        QStringLiteral("名前とメールアドレスには、ダブルクォーテーション(\")と改行は使えません。");
    const QString notEncodable =
        QStringLiteral("名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。");
    const struct {
        const char* name;
        QString text1, text2;
        QString box; // the refusal shown, or empty when the entry is stored
        // Decides which branch a row takes: with a value, the dialog must close silently and the
        // book hold just that entry; without one, the text in box must appear and nothing be
        // stored.
        std::optional<Entry> stored;
    } cases[] = {
        {"both_empty", "", "", emptyAddress, {}},
        {"name_without_address", QStringLiteral("山田"), "", emptyAddress, {}},
        {"empty_name_takes_the_address", "", "a@x", {}, Entry{"a@x", "a@x"}},
        {"blanks_are_text", "  ", " ", {}, Entry{"  ", " "}},
        {"plain",
         QStringLiteral("山田 太郎〜"),
         "t@x",
         {},
         Entry{QStringLiteral("山田 太郎〜"), "t@x"}},
        {"quote_in_name", "say \"hi\"", "a@x", quoteOrBreak, {}},
        {"quote_in_address", "n", "a\"@x", quoteOrBreak, {}},
        {"quote_in_address_with_empty_name", "", "\"a@x", quoteOrBreak, {}},
        {"pasted_line_break", "two\r\nlines", "a@x", quoteOrBreak, {}},
        {"no_code_page_form", QStringLiteral("smile \U0001F600"), "a@x", notEncodable, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row expects a list holding at most its own entry, so what an earlier row saved must
        // be gone before the book is opened.
        QFile::remove(dir.file("address1.dat"));
        AddressBookWindow* book = openBook();
        // QPointer turns null when its object is destroyed, so the check after the callback can
        // ask whether the dialog still exists without touching freed memory.
        QPointer<EntryDialog> alive;
        MessageBoxSpy spy;
        EXPECT_TRUE(withModal<AddEntryDialog>(
            [&] { button(book, "addButton")->click(); },
            [&](AddEntryDialog* dialog) {
                alive = dialog;
                auto* nameBox = control<QLineEdit>(dialog, "nameBox");
                auto* addressBox = control<DirectInputLineEdit>(dialog, "addressBox");
                nameBox->setText(c.text1);
                addressBox->setText(c.text2);
                dialog->storeAndClose();
                if (c.stored) return;
                // A failed ASSERT returns from this lambda only, which is enough to keep boxes[0]
                // from being read in an empty list. The checks after withModal still run.
                ASSERT_EQ(spy.boxes.size(), 1);
                EXPECT_EQ(spy.boxes[0].text, c.box);
                EXPECT_EQ(spy.boxes[0].title, errorTitle);
                // A refusal must leave this same dialog loaded and visible with the typed text
                // intact, so the user can correct it.
                EXPECT_EQ(loadedWindow<AddEntryDialog>(), dialog);
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_EQ(nameBox->text(), c.text1); // the name box is not filled before refusing
                EXPECT_EQ(addressBox->text(), c.text2);
                EXPECT_TRUE(listed(book).isEmpty());
            }));
        // deleteLater only posts an event, and ordinary event processing may leave it waiting for
        // an outer loop. Sending it here makes the deletion happen before alive is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.stored) {
            EXPECT_TRUE(spy.boxes.isEmpty());
            EXPECT_FALSE(alive);
            EXPECT_EQ(listed(book), QList<Entry>{*c.stored});
        } else {
            EXPECT_TRUE(listed(book).isEmpty());
        }
        // A book writes its file when it unloads, so this has to come before the next pass removes
        // that file; the other way round, the old entry could come back.
        unloadAllWindows();
    }
}

TEST_F(EntryDialogTest, AddAppendsAtTheEndWithoutMovingTheSelectionAndOpensEmptyEachTime) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    // A selection in the middle tells the two outcomes apart: the new entry must land at position
    // 4, not at 3 right after the selected one.
    select(book, 2);
    EXPECT_TRUE(withModal<AddEntryDialog>(
        [&] { button(book, "addButton")->click(); },
        [&](AddEntryDialog* dialog) {
            // focusWidget() is null while the application has no active window, so the focus check
            // has to wait for activation.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(dialog, "nameBox"));
            typeText(control<QLineEdit>(dialog, "nameBox"), QStringLiteral("新規"));
            typeText(control<DirectInputLineEdit>(dialog, "addressBox"), QStringLiteral("new@x"));
            QTest::keyClick(control<DirectInputLineEdit>(dialog, "addressBox"),
                            Qt::Key_Return); // Enter presses OK
        }));
    QList<Entry> expected = lettered("abc");
    expected.append({QStringLiteral("新規"), "new@x"});
    EXPECT_EQ(listed(book), expected);
    EXPECT_EQ(selectedPosition(book), 2);
    EXPECT_EQ(loadedWindow<AddEntryDialog>(), nullptr);

    EXPECT_TRUE(withModal<AddEntryDialog>(
        [&] { button(book, "addButton")->click(); },
        [&](AddEntryDialog* dialog) {
            EXPECT_TRUE(control<QLineEdit>(dialog, "nameBox")->text().isEmpty());
            EXPECT_TRUE(control<DirectInputLineEdit>(dialog, "addressBox")->text().isEmpty());
            // Cancelling keeps the expected list at four entries for the comparison with the saved
            // file below.
            button(dialog, "cancelButton")->click();
        }));
    // Closing the book writes it out, so the file can be read only after this click.
    button(book, "closeButton")->click();
    EXPECT_EQ(bookFile(), addressbook::format(expected));
}

// A dialog needs no book: it is centred over the window given to it and tells its entry by
// signal, once, and only when OK accepts it.
TEST_F(EntryDialogTest, GivesItsEntryBySignalWithNoBookAround) {
    Dialog owner;
    owner.setFixedSize(600, 400);
    owner.move(240, 160);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    // Allocated with new because an accepted dialog deletes itself, as the last check shows; a
    // local variable would be destroyed twice.
    auto* dialog = new EditEntryDialog(&owner);
    const QPointer<EditEntryDialog> alive = dialog;
    // Attached before setEntry and load, so a signal sent too early would be counted as well.
    QSignalSpy given(dialog, &EntryDialog::entryGiven);
    dialog->setEntry("b", "b@x");
    // load() returns with the dialog still open, so the test can drive it directly without
    // withModal.
    dialog->load();
    EXPECT_NEAR(dialog->twipsLeft(),
                owner.twipsLeft() + owner.twipsWidth() / 2.0 - dialog->twipsWidth() / 2.0,
                twips::perPixel);
    EXPECT_EQ(control<QLineEdit>(dialog, "nameBox")->text(), "b");

    MessageBoxSpy spy;
    control<QLineEdit>(dialog, "nameBox")->setText("say \"b\"");
    dialog->storeAndClose();
    EXPECT_EQ(spy.boxes.size(), 1);
    EXPECT_EQ(given.count(), 0);

    // The refused dialog stays usable. With the name cleared, the address left from setEntry
    // stands in for it, hence "b@x" for both arguments.
    control<QLineEdit>(dialog, "nameBox")->clear();
    dialog->storeAndClose();
    ASSERT_EQ(given.count(), 1);
    EXPECT_EQ(given[0], (QList<QVariant>{"b@x", "b@x"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

TEST_F(EntryDialogTest, EditChangesTheSelectedEntryInPlace) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 2);
    EXPECT_TRUE(withModal<EditEntryDialog>(
        [&] { button(book, "editButton")->click(); },
        [&](EditEntryDialog* dialog) {
            EXPECT_EQ(control<QLineEdit>(dialog, "nameBox")->text(), "b");
            EXPECT_EQ(control<DirectInputLineEdit>(dialog, "addressBox")->text(), "b@x");
            control<QLineEdit>(dialog, "nameBox")->setText(QStringLiteral("別名"));
            control<DirectInputLineEdit>(dialog, "addressBox")->setText("other@x");
            button(dialog, "okButton")->click();
        }));
    EXPECT_EQ(listed(book),
              (QList<Entry>{{"a", "a@x"}, {QStringLiteral("別名"), "other@x"}, {"c", "c@x"}}));
    EXPECT_EQ(selectedPosition(book), 2);
}

TEST_F(EntryDialogTest, EditingAFieldTheCodePageCannotHoldAsksForNewText) {
    // Read as code page 932, these nine bytes pair up until the last, 0x86, which meets the
    // closing quote 0x22. That is no valid second byte, so the loaded name holds something that
    // cannot be written back.
    const QByteArray utf8Name = QStringLiteral("あいう").toUtf8();
    dir.write("address1.dat", "\"" + utf8Name + "\",\"u@x\"\r\n");
    AddressBookWindow* book = openBook();
    select(book, 1);
    MessageBoxSpy spy;
    EXPECT_TRUE(withModal<EditEntryDialog>(
        [&] { button(book, "editButton")->click(); },
        [&](EditEntryDialog* dialog) {
            // OK is pressed with nothing edited: text that came from the file is checked just like
            // typed text.
            button(dialog, "okButton")->click();
            EXPECT_EQ(
                spy.texts(),
                QStringList{QStringLiteral(
                    "名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。")});
            ASSERT_TRUE(dialog->isVisible());
            control<QLineEdit>(dialog, "nameBox")->setText(QStringLiteral("あいう"));
            button(dialog, "okButton")->click();
        }));
    book->unload();
    EXPECT_EQ(bookFile(), sjis(QStringLiteral("\"あいう\",\"u@x\"\r\n")));
}

TEST_F(EntryDialogTest, CancelAndTheCloseBoxChangeNothing) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 3);
    // One book serves all four combinations, so a change leaking from one pass would also show in
    // the next.
    for (QPushButton* command : {button(book, "addButton"), button(book, "editButton")}) {
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(command->text().toStdString() + (closeBox ? " close box" : " cancel"));
            EXPECT_TRUE(withModal<EntryDialog>(
                [&] { command->click(); },
                [&](EntryDialog* dialog) {
                    // Both boxes are changed first, so that leaving the dialog has something to
                    // discard.
                    typeText(control<QLineEdit>(dialog, "nameBox"), "typed");
                    typeText(control<DirectInputLineEdit>(dialog, "addressBox"), "typed@x");
                    if (closeBox)
                        dialog->close();
                    else
                        button(dialog, "cancelButton")->click();
                    EXPECT_FALSE(dialog->isVisible());
                }));
            EXPECT_EQ(listed(book), lettered("abc"));
            EXPECT_EQ(selectedPosition(book), 3);
        }
    }
}

} // namespace
