// The add and edit dialogs in Qt Test: layout, placement, the OK rules, add, edit and cancel.
#include "addressbook/entry_dialogs.h"

#include "address_book_fixture.h"
#include "platform/direct_input_line_edit.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace {

using addressbook::Entry;

const QString emptyAddress = QStringLiteral("メールアドレスが入力されていません。");
const QString errorTitle = QStringLiteral("Korinto - エラー");

class EntryDialogTest : public AddressBookTest {};

TEST_F(EntryDialogTest, LayoutPlacementAndInputMethods) {
    writeBook(lettered("ab"));
    AddressBookWindow* book = openBook();
    book->move(300, 200);
    select(book, 1);
    for (auto* dialog : {static_cast<EntryDialog*>(new AddEntryDialog),
                         static_cast<EntryDialog*>(new EditEntryDialog)}) {
        dialog->load();
        const bool add = qobject_cast<AddEntryDialog*>(dialog) != nullptr;
        SCOPED_TRACE(add ? "AddEntryDialog" : "EditEntryDialog");
        EXPECT_EQ(dialog->windowTitle(), add ? QStringLiteral("Korinto - アドレスの追加")
                                             : QStringLiteral("Korinto - アドレスの編集"));
        EXPECT_EQ(dialog->size(), QSize(twips::toPixels(3345), twips::toPixels(1905)));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->nameLabel->text(), QStringLiteral("名前："));
        EXPECT_EQ(dialog->nameLabel->pos(), QPoint(16, 16));
        EXPECT_EQ(dialog->addressLabel->text(), QStringLiteral("アドレス："));
        EXPECT_EQ(dialog->addressLabel->pos(), QPoint(16, 40));
        EXPECT_EQ(dialog->nameBox->geometry(), twips::rect(1080, 240, 2055, 270));
        EXPECT_EQ(dialog->addressBox->geometry(), twips::rect(1080, 600, 2055, 270));
        EXPECT_EQ(dialog->omittedNameNote->geometry(), twips::rect(405, 960, 2535, 375));
        EXPECT_TRUE(dialog->omittedNameNote->wordWrap());
        EXPECT_EQ(dialog->omittedNameNote->font().pointSizeF(), 8.25);
        EXPECT_EQ(dialog->okButton->geometry(), twips::rect(465, 1440, 1095, 375));
        EXPECT_EQ(dialog->cancelButton->geometry(), twips::rect(1785, 1440, 1095, 375));
        EXPECT_EQ(dialog->okButton->text(), QStringLiteral("OK"));
        EXPECT_EQ(dialog->cancelButton->text(), QStringLiteral("キャンセル"));
        EXPECT_TRUE(dialog->okButton->isDefault());
        EXPECT_FALSE(dialog->cancelButton->isDefault() || dialog->cancelButton->autoDefault());
        EXPECT_FALSE(dialog->addressBox->inputMethodQuery(Qt::ImEnabled).toBool());
        EXPECT_TRUE(dialog->nameBox->inputMethodQuery(Qt::ImEnabled).toBool());
        EXPECT_EQ(tabChain(dialog->nameBox, 5),
                  (QList<QWidget*>{dialog->nameBox, dialog->addressBox, dialog->okButton,
                                   dialog->cancelButton}));
        // Centred on the address book both ways.
        EXPECT_NEAR(dialog->twipsTop(),
                    book->twipsTop() + book->twipsHeight() / 2.0 - dialog->twipsHeight() / 2.0,
                    twips::perPixel);
        EXPECT_NEAR(dialog->twipsLeft(),
                    book->twipsLeft() + book->twipsWidth() / 2.0 - dialog->twipsWidth() / 2.0,
                    twips::perPixel);
        EXPECT_EQ(dialog->nameBox->text(), add ? QString() : QStringLiteral("a"));
        EXPECT_EQ(dialog->addressBox->text(), add ? QString() : QStringLiteral("a@x"));
        dialog->unload();
    }
}

TEST_F(EntryDialogTest, OkRules) {
    const QString quoteOrBreak =
        QStringLiteral("名前とメールアドレスには、ダブルクォーテーション(\")と改行は使えません。");
    const QString notEncodable =
        QStringLiteral("名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。");
    const struct {
        const char* name;
        QString text1, text2;
        QString box; // the refusal shown, or empty when the entry is stored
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
        QFile::remove(dir.file("address1.dat"));
        AddressBookWindow* book = openBook();
        auto* dialog = new AddEntryDialog;
        dialog->load();
        QPointer<AddEntryDialog> alive = dialog;
        dialog->nameBox->setText(c.text1);
        dialog->addressBox->setText(c.text2);
        MessageBoxSpy spy;
        dialog->storeAndClose();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.stored) {
            EXPECT_TRUE(spy.boxes.isEmpty());
            EXPECT_FALSE(alive);
            EXPECT_EQ(listed(book), QList<Entry>{*c.stored});
        } else {
            ASSERT_EQ(spy.boxes.size(), 1);
            EXPECT_EQ(spy.boxes[0].text, c.box);
            EXPECT_EQ(spy.boxes[0].title, errorTitle);
            ASSERT_TRUE(alive);
            EXPECT_EQ(dialog->nameBox->text(),
                      c.text1); // the name box is not filled before refusing
            EXPECT_EQ(dialog->addressBox->text(), c.text2);
            EXPECT_TRUE(listed(book).isEmpty());
        }
        unloadAllForms();
    }
}

TEST_F(EntryDialogTest, AddAppendsAtTheEndWithoutMovingTheSelectionAndOpensEmptyEachTime) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 2);
    EXPECT_TRUE(withModal<AddEntryDialog>(
        [&] { book->addButton->click(); },
        [&](AddEntryDialog* dialog) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
            EXPECT_EQ(QApplication::focusWidget(), dialog->nameBox);
            typeText(dialog->nameBox, QStringLiteral("新規"));
            typeText(dialog->addressBox, QStringLiteral("new@x"));
            QTest::keyClick(dialog->addressBox,
                            Qt::Key_Return); // Enter presses OK
        }));
    QList<Entry> expected = lettered("abc");
    expected.append({QStringLiteral("新規"), "new@x"});
    EXPECT_EQ(listed(book), expected);
    EXPECT_EQ(selectedPosition(book), 2);
    EXPECT_EQ(Form::loaded<AddEntryDialog>(), nullptr);

    EXPECT_TRUE(withModal<AddEntryDialog>([&] { book->addButton->click(); },
                                          [&](AddEntryDialog* dialog) {
                                              EXPECT_TRUE(dialog->nameBox->text().isEmpty());
                                              EXPECT_TRUE(dialog->addressBox->text().isEmpty());
                                              dialog->cancelButton->click();
                                          }));
    book->closeButton->click();
    EXPECT_EQ(bookFile(), addressbook::format(expected));
}

TEST_F(EntryDialogTest, EditChangesTheSelectedEntryInPlace) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 2);
    EXPECT_TRUE(withModal<EditEntryDialog>([&] { book->editButton->click(); },
                                           [&](EditEntryDialog* dialog) {
                                               EXPECT_EQ(dialog->nameBox->text(), "b");
                                               EXPECT_EQ(dialog->addressBox->text(), "b@x");
                                               dialog->nameBox->setText(QStringLiteral("別名"));
                                               dialog->addressBox->setText("other@x");
                                               dialog->okButton->click();
                                           }));
    EXPECT_EQ(listed(book),
              (QList<Entry>{{"a", "a@x"}, {QStringLiteral("別名"), "other@x"}, {"c", "c@x"}}));
    EXPECT_EQ(selectedPosition(book), 2);
}

TEST_F(EntryDialogTest, EditingAFieldTheCodePageCannotHoldAsksForNewText) {
    const QByteArray utf8Name = QStringLiteral("あいう").toUtf8();
    dir.write("address1.dat", "\"" + utf8Name + "\",\"u@x\"\r\n");
    AddressBookWindow* book = openBook();
    select(book, 1);
    MessageBoxSpy spy;
    EXPECT_TRUE(withModal<EditEntryDialog>(
        [&] { book->editButton->click(); },
        [&](EditEntryDialog* dialog) {
            dialog->okButton->click();
            EXPECT_EQ(
                spy.texts(),
                QStringList{QStringLiteral(
                    "名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。")});
            ASSERT_TRUE(dialog->isVisible());
            dialog->nameBox->setText(QStringLiteral("あいう"));
            dialog->okButton->click();
        }));
    book->unload();
    EXPECT_EQ(bookFile(), sjis(QStringLiteral("\"あいう\",\"u@x\"\r\n")));
}

TEST_F(EntryDialogTest, CancelAndTheCloseBoxChangeNothing) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 3);
    for (QPushButton* command : {book->addButton, book->editButton}) {
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(command->text().toStdString() + (closeBox ? " close box" : " cancel"));
            EXPECT_TRUE(withModal<EntryDialog>([&] { command->click(); },
                                               [&](EntryDialog* dialog) {
                                                   typeText(dialog->nameBox, "typed");
                                                   typeText(dialog->addressBox, "typed@x");
                                                   if (closeBox)
                                                       dialog->close();
                                                   else
                                                       dialog->cancelButton->click();
                                                   EXPECT_FALSE(dialog->isVisible());
                                               }));
            EXPECT_EQ(listed(book), lettered("abc"));
            EXPECT_EQ(selectedPosition(book), 3);
        }
    }
}

} // namespace
