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
    Form5* book = openBook();
    book->move(300, 200);
    select(book, 1);
    for (auto* dialog :
         {static_cast<EntryDialog*>(new Form6), static_cast<EntryDialog*>(new Form7)}) {
        dialog->load();
        const bool add = qobject_cast<Form6*>(dialog) != nullptr;
        SCOPED_TRACE(add ? "Form6" : "Form7");
        EXPECT_EQ(dialog->windowTitle(), add ? QStringLiteral("Korinto - アドレスの追加")
                                             : QStringLiteral("Korinto - アドレスの編集"));
        EXPECT_EQ(dialog->size(), QSize(twips::toPixels(3345), twips::toPixels(1905)));
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(dialog->Label1->text(), QStringLiteral("名前："));
        EXPECT_EQ(dialog->Label1->pos(), QPoint(16, 16));
        EXPECT_EQ(dialog->Label2->text(), QStringLiteral("アドレス："));
        EXPECT_EQ(dialog->Label2->pos(), QPoint(16, 40));
        EXPECT_EQ(dialog->Text1->geometry(), twips::rect(1080, 240, 2055, 270));
        EXPECT_EQ(dialog->Text2->geometry(), twips::rect(1080, 600, 2055, 270));
        EXPECT_EQ(dialog->Label3->geometry(), twips::rect(405, 960, 2535, 375));
        EXPECT_TRUE(dialog->Label3->wordWrap());
        EXPECT_EQ(dialog->Label3->font().pointSizeF(), 8.25);
        EXPECT_EQ(dialog->Command1->geometry(), twips::rect(465, 1440, 1095, 375));
        EXPECT_EQ(dialog->Command2->geometry(), twips::rect(1785, 1440, 1095, 375));
        EXPECT_EQ(dialog->Command1->text(), QStringLiteral("OK"));
        EXPECT_EQ(dialog->Command2->text(), QStringLiteral("キャンセル"));
        EXPECT_TRUE(dialog->Command1->isDefault());
        EXPECT_FALSE(dialog->Command2->isDefault() || dialog->Command2->autoDefault());
        EXPECT_FALSE(dialog->Text2->inputMethodQuery(Qt::ImEnabled).toBool());
        EXPECT_TRUE(dialog->Text1->inputMethodQuery(Qt::ImEnabled).toBool());
        EXPECT_EQ(
            tabChain(dialog->Text1, 5),
            (QList<QWidget*>{dialog->Text1, dialog->Text2, dialog->Command1, dialog->Command2}));
        // Centred on the address book both ways.
        EXPECT_NEAR(dialog->twipsTop(),
                    book->twipsTop() + book->twipsHeight() / 2.0 - dialog->twipsHeight() / 2.0,
                    twips::perPixel);
        EXPECT_NEAR(dialog->twipsLeft(),
                    book->twipsLeft() + book->twipsWidth() / 2.0 - dialog->twipsWidth() / 2.0,
                    twips::perPixel);
        EXPECT_EQ(dialog->Text1->text(), add ? QString() : QStringLiteral("a"));
        EXPECT_EQ(dialog->Text2->text(), add ? QString() : QStringLiteral("a@x"));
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
        Form5* book = openBook();
        auto* dialog = new Form6;
        dialog->load();
        QPointer<Form6> alive = dialog;
        dialog->Text1->setText(c.text1);
        dialog->Text2->setText(c.text2);
        MessageBoxSpy spy;
        dialog->Command1_Click();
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
            EXPECT_EQ(dialog->Text1->text(), c.text1); // the name box is not filled before refusing
            EXPECT_EQ(dialog->Text2->text(), c.text2);
            EXPECT_TRUE(listed(book).isEmpty());
        }
        unloadAllForms();
    }
}

TEST_F(EntryDialogTest, AddAppendsAtTheEndWithoutMovingTheSelectionAndOpensEmptyEachTime) {
    writeBook(lettered("abc"));
    Form5* book = openBook();
    select(book, 2);
    EXPECT_TRUE(withModal<Form6>([&] { book->Command1->click(); },
                                 [&](Form6* dialog) {
                                     EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
                                     EXPECT_EQ(QApplication::focusWidget(), dialog->Text1);
                                     typeText(dialog->Text1, QStringLiteral("新規"));
                                     typeText(dialog->Text2, QStringLiteral("new@x"));
                                     QTest::keyClick(dialog->Text2,
                                                     Qt::Key_Return); // Enter presses OK
                                 }));
    QList<Entry> expected = lettered("abc");
    expected.append({QStringLiteral("新規"), "new@x"});
    EXPECT_EQ(listed(book), expected);
    EXPECT_EQ(selectedPosition(book), 2);
    EXPECT_EQ(Form::loaded<Form6>(), nullptr);

    EXPECT_TRUE(withModal<Form6>([&] { book->Command1->click(); },
                                 [&](Form6* dialog) {
                                     EXPECT_TRUE(dialog->Text1->text().isEmpty());
                                     EXPECT_TRUE(dialog->Text2->text().isEmpty());
                                     dialog->Command2->click();
                                 }));
    book->Command5->click();
    EXPECT_EQ(bookFile(), addressbook::format(expected));
}

TEST_F(EntryDialogTest, EditChangesTheSelectedEntryInPlace) {
    writeBook(lettered("abc"));
    Form5* book = openBook();
    select(book, 2);
    EXPECT_TRUE(withModal<Form7>([&] { book->Command7->click(); },
                                 [&](Form7* dialog) {
                                     EXPECT_EQ(dialog->Text1->text(), "b");
                                     EXPECT_EQ(dialog->Text2->text(), "b@x");
                                     dialog->Text1->setText(QStringLiteral("別名"));
                                     dialog->Text2->setText("other@x");
                                     dialog->Command1->click();
                                 }));
    EXPECT_EQ(listed(book),
              (QList<Entry>{{"a", "a@x"}, {QStringLiteral("別名"), "other@x"}, {"c", "c@x"}}));
    EXPECT_EQ(selectedPosition(book), 2);
}

TEST_F(EntryDialogTest, EditingAFieldTheCodePageCannotHoldAsksForNewText) {
    const QByteArray utf8Name = QStringLiteral("あいう").toUtf8();
    dir.write("address1.dat", "\"" + utf8Name + "\",\"u@x\"\r\n");
    Form5* book = openBook();
    select(book, 1);
    MessageBoxSpy spy;
    EXPECT_TRUE(withModal<Form7>(
        [&] { book->Command7->click(); },
        [&](Form7* dialog) {
            dialog->Command1->click();
            EXPECT_EQ(
                spy.texts(),
                QStringList{QStringLiteral(
                    "名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。")});
            ASSERT_TRUE(dialog->isVisible());
            dialog->Text1->setText(QStringLiteral("あいう"));
            dialog->Command1->click();
        }));
    book->unload();
    EXPECT_EQ(bookFile(), sjis(QStringLiteral("\"あいう\",\"u@x\"\r\n")));
}

TEST_F(EntryDialogTest, CancelAndTheCloseBoxChangeNothing) {
    writeBook(lettered("abc"));
    Form5* book = openBook();
    select(book, 3);
    for (QPushButton* command : {book->Command1, book->Command7}) {
        for (bool closeBox : {false, true}) {
            SCOPED_TRACE(command->text().toStdString() + (closeBox ? " close box" : " cancel"));
            EXPECT_TRUE(withModal<EntryDialog>([&] { command->click(); },
                                               [&](EntryDialog* dialog) {
                                                   typeText(dialog->Text1, "typed");
                                                   typeText(dialog->Text2, "typed@x");
                                                   if (closeBox)
                                                       dialog->close();
                                                   else
                                                       dialog->Command2->click();
                                                   EXPECT_FALSE(dialog->isVisible());
                                               }));
            EXPECT_EQ(listed(book), lettered("abc"));
            EXPECT_EQ(selectedPosition(book), 3);
        }
    }
}

} // namespace
