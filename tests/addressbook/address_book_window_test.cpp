// The address book window in Qt Test: layout, start-up and later placement, the commands.
#include "addressbook/address_book_window.h"

#include "address_book_fixture.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/outer_frame.h"
#include "platform/text_file.h"
#include "platform/twips.h"
#include "program.h"
#include "window_links.h"

#include <QHeaderView>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <sys/stat.h>

namespace {

using addressbook::Entry;

// Drives the address book window by clicks and commands and compares the list, the recipient box
// and the bytes of address1.dat. Tests that need the main window call start(), which waits until
// the start-up has loaded the book hidden; the others call openBook(), which loads and shows the
// book alone. The file is read when the book loads and written when a shown book goes away, so a
// test prepares the file first and checks it after close or unload. Where the window's destruction
// matters, posted deletions are run by hand.
class AddressBookWindowTest : public AddressBookTest {
protected:
    // The outer geometry of a window, in twips.
    struct Place {
        // Copied on construction, so a Place still tells where the window stood after the window
        // has moved on.
        int left, top, width;
        explicit Place(const QWidget* f)
            : left(outerframe::left(*f))
            , top(outerframe::top(*f))
            , width(outerframe::width(*f)) {}
    };
    // Where the main window stood when its start-up loaded the book, once its first frame was
    // on the screen.
    std::optional<Place> mainAtStartUp;

    // The real main window, whose start-up loads the address book hidden; it stands at the given
    // place when it loads, as a restored placement puts it.
    MainWindow* start(QPoint at = QPoint(300, 200)) {
        MainWindow* main = program::makeMainWindow();
        // The move comes before start and show, so the book that loads during start-up finds the
        // main window already in its place.
        main->move(at);
        main->start();
        main->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(main));
        // Exposure alone is not enough: the book loads after the first frame, and until this wait
        // is over loadedWindow may find no address book.
        waitForStartUp(main);
        mainAtStartUp.emplace(main);
        return main;
    }

    // Level with the main window's top and centred across it.
    static void expectPlacedAgainst(const AddressBookWindow* book, const Place& main) {
        EXPECT_EQ(book->twipsTop(), main.top);
        // A main window at 4500 with a width of 9000 and a book 5565 wide give 4500 + 4500 -
        // 2782.5 = 6217.5. Windows stand on whole pixels, so the result may be off by up to one
        // pixel's worth of twips.
        const double left = main.left + main.width / 2.0 - book->twipsWidth() / 2.0;
        EXPECT_NEAR(book->twipsLeft(), left, twips::perPixel);
    }
};

TEST_F(AddressBookWindowTest, LayoutColumnsAndTabOrder) {
    start();
    AddressBookWindow* book = loadedWindow<AddressBookWindow>();
    ASSERT_NE(book, nullptr);
    // Loaded hidden at start-up, it has no controls until it is first shown.
    EXPECT_TRUE(book->findChildren<QWidget*>().isEmpty());
    book->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(book));
    EXPECT_EQ(book->windowTitle(), QStringLiteral("Korinto - アドレス帳"));
    EXPECT_EQ(book->size(), QSize(twips::toPixels(5565), twips::toPixels(3945)));
    // Equal minimum and maximum sizes keep the user from resizing the window.
    EXPECT_EQ(book->minimumSize(), book->maximumSize());
    EXPECT_FALSE(book->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(book->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(book->windowFlags() & Qt::WindowCloseButtonHint);

    QTreeView* list = listOf(book);
    EXPECT_EQ(list->geometry(), twips::rect(120, 120, 4215, 3015));
    const struct {
        QPushButton* button;
        const char* caption;
        int left, top;
    } buttons[] = {
        {button(book, "addButton"), "追加", 4440, 240},
        {button(book, "editButton"), "編集", 4440, 720},
        {button(book, "deleteButton"), "削除", 4440, 1200},
        {button(book, "upButton"), "↑上へ", 4440, 1920},
        {button(book, "downButton"), "↓下へ", 4440, 2400},
        {button(book, "chooseButton"), "選択", 3240, 3480},
        {button(book, "closeButton"), "閉じる", 4440, 3480},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->geometry(), twips::rect(b.left, b.top, 975, 375)) << b.caption;
        // An auto-default button in a dialog can be pressed by Return while the focus is
        // elsewhere, so both properties have to be off.
        EXPECT_FALSE(b.button->isDefault() || b.button->autoDefault()) << b.caption;
    }
    EXPECT_EQ(control<EtchedLine>(book, "shadowLine")->tone(), EtchedLine::Shadow);
    EXPECT_EQ(control<EtchedLine>(book, "shadowLine")->geometry(), QRect(0, 216, 368, 1));
    EXPECT_EQ(control<EtchedLine>(book, "highlightLine")->tone(), EtchedLine::Highlight);
    EXPECT_EQ(control<EtchedLine>(book, "highlightLine")->y(), 217);

    // Columns: half the list's width minus 50 twips, and half of it.
    const auto [nameWidth, addressWidth] = addressColumnWidths(4215);
    // 4215 / 2 - 50 = 2057.5 and 4215 / 2 = 2107.5. Halves are exact in binary floating point, so
    // plain equality is sound; the rounding to pixels comes later, in toPixels.
    EXPECT_EQ(nameWidth, 2057.5f);
    EXPECT_EQ(addressWidth, 2107.5f);
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal), QStringLiteral("名前"));
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal), QStringLiteral("メールアドレス"));
    EXPECT_EQ(list->model()->columnCount(), 2);
    EXPECT_EQ(list->columnWidth(0), twips::toPixels(2057.5));
    EXPECT_EQ(list->columnWidth(1), twips::toPixels(2107.5));
    EXPECT_FALSE(list->rootIsDecorated());
    EXPECT_FALSE(list->isSortingEnabled());

    const QList<QWidget*> order = {button(book, "addButton"),
                                   button(book, "deleteButton"),
                                   button(book, "upButton"),
                                   button(book, "downButton"),
                                   button(book, "closeButton"),
                                   button(book, "chooseButton"),
                                   list,
                                   button(book, "editButton")};
    // The order is not that of the layout: Tab goes from the add button to the delete button, and
    // the edit button comes last, after the list. tabChain stops once it has as many controls as
    // the expected list.
    EXPECT_EQ(tabChain(button(book, "addButton"), order.size()), order);
}

// The window loaded at start-up serves one opening, with the place and entries it got then.
// Closing it destroys it, and the next opening builds a new window that reads the file and places
// itself afresh.
TEST_F(AddressBookWindowTest, StartUpPlacementServesTheFirstOpeningAndLaterOpeningsPlaceAnew) {
    writeBook(lettered("abc"));
    MainWindow* main = start();
    // The QPointer turns null when the window is destroyed, which a plain pointer could not show
    // after the close.
    QPointer<AddressBookWindow> hidden = loadedWindow<AddressBookWindow>();
    ASSERT_TRUE(hidden);
    EXPECT_FALSE(hidden->isVisible());
    expectPlacedAgainst(hidden, *mainAtStartUp);
    // Moves the main window well beyond the one pixel of tolerance, so its place at start-up and
    // its present place cannot be mistaken for each other.
    main->move(main->pos() + QPoint(200, 120));
    writeBook(lettered("xyz")); // not read again while the window stays loaded
    EXPECT_TRUE(withModal<AddressBookWindow>(
        [&] { control<QAction>(main, "addressBookAction")->trigger(); },
        [&](AddressBookWindow* shown) {
            EXPECT_EQ(shown, hidden.data());
            // Against the main window as it stood at start-up,
            // not where it stands now.
            expectPlacedAgainst(shown, *mainAtStartUp);
            EXPECT_EQ(listed(shown), lettered("abc"));
            button(shown, "closeButton")->click();
        }));
    // Runs the pending deleteLater calls now; the test has no event loop of its own to return to
    // that would do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hidden);
    // The file held xyz when the window closed. The loaded list was written over it, so the window
    // wins over a change made on disk in the meantime.
    EXPECT_EQ(bookFile(), addressbook::format(lettered("abc")));

    writeBook(lettered("pq"));
    EXPECT_TRUE(withModal<AddressBookWindow>(
        [&] { control<QAction>(main, "addressBookAction")->trigger(); },
        [&](AddressBookWindow* fresh) {
            // This window was loaded by the click itself, so it is measured against where the main
            // window stands now and not against mainAtStartUp.
            expectPlacedAgainst(fresh, Place(main));
            EXPECT_EQ(listed(fresh), lettered("pq"));
            fresh->close(); // the close box unloads too
        }));
    EXPECT_EQ(loadedWindow<AddressBookWindow>(), nullptr);
}

// Nothing of the book is read before the main window's first frame; asked for sooner, it loads
// then, and the start-up after the frame finds it loaded and reads nothing twice. Either way the
// book shown is the one read then, whole: a book too large to be read at once is waited for.
TEST_F(AddressBookWindowTest, TheBookWaitsForTheFirstFrameUnlessAskedForSooner) {
    // Forty thousand entries stand for the book that is too large to be read at once; the three
    // letters stand for the one that is not.
    QList<Entry> large;
    for (int i = 0; i < 40000; ++i)
        large.append({QStringLiteral("名前%1").arg(i), QStringLiteral("u%1@example.jp").arg(i)});
    for (const QList<Entry>& book : {lettered("abc"), large}) {
        for (const bool askedSooner : {false, true}) {
            SCOPED_TRACE(askedSooner ? "asked for sooner" : "left to the start-up");
            SCOPED_TRACE(book.size());
            writeBook(book);
            MainWindow* main = program::makeMainWindow();
            main->start();
            // start() by itself must not load the book, as the main window has not been shown yet.
            EXPECT_EQ(loadedWindow<AddressBookWindow>(), nullptr);
            // Loads the book ahead of the first frame. The start-up that follows has to accept
            // this window instead of loading a second one.
            if (askedSooner) WindowLinks::of(main)->addressBook()->load();
            main->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
            waitForStartUp(main);
            AddressBookWindow* loaded = loadedWindow<AddressBookWindow>();
            // Loaded means that the window exists; the reading of a large book may still be going
            // on at this point.
            ASSERT_NE(loaded, nullptr);
            // Put in its place as a program saves it, while the book may still be being read.
            ASSERT_TRUE(
                textfile::replace(dir.file("address1.dat"), addressbook::format(lettered("xyz"))));
            loaded->show();
            // The file now holds xyz, so a window that read it again on showing would list three
            // other entries. No events are processed between show and this check, so the list must
            // be complete without a further turn of the event loop.
            EXPECT_EQ(listed(loaded), book);
            // Without this the next pass would still find the old address book and fail its check
            // that none is loaded before the first frame.
            unloadAllWindows();
        }
    }
}

// On a first run nothing places the main window before the book loads: the window system puts
// it somewhere once shown, and the book's first opening stands level with it there.
TEST_F(AddressBookWindowTest, WithNoStoredPlacementTheFirstOpeningPlacesAgainstTheMainWindowThen) {
    // start() is not used here because it moves the main window before the book loads, which is
    // just what must not happen in this case.
    MainWindow* main = program::makeMainWindow();
    main->start();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    waitForStartUp(main);
    main->move(QPoint(420, 260)); // where the window system put it
    EXPECT_TRUE(withModal<AddressBookWindow>(
        [&] { control<QAction>(main, "addressBookAction")->trigger(); },
        [&](AddressBookWindow* shown) {
            // Compared with the main window's place at the opening. With a placement known
            // beforehand, the first opening would keep to the place from start-up instead.
            expectPlacedAgainst(shown, Place(main));
            button(shown, "closeButton")->click();
        }));
}

// Each case selects a position counted from 1, clicks up or down as the letters say and checks
// order, selection, focus and the saved file. In up_then_down, entry 3 goes up to give acbde with
// position 2, then down again to abcde with position 3. The order is the old one, yet moved is
// true because both clicks took effect.
TEST_F(AddressBookWindowTest, MovesExchangeNeighboursKeepTheSelectionAndFocusTheList) {
    const struct {
        const char* name;
        int selected;
        const char* moves; // u: up, d: down
        const char* order;
        int selectedAfter;
        bool moved;
    } cases[] = {
        {"middle_up", 3, "u", "acbde", 2, true},     {"middle_down", 3, "d", "abdce", 4, true},
        {"up_then_down", 3, "ud", "abcde", 3, true}, {"first_up", 1, "u", "abcde", 1, false},
        {"last_down", 5, "d", "abcde", 5, false},    {"first_down", 1, "d", "bacde", 2, true},
        {"last_up", 5, "u", "abced", 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBook(lettered("abcde"));
        AddressBookWindow* book = openBook();
        select(book, c.selected);
        // Puts the focus elsewhere first. click() does not move it, so a list that has the focus
        // afterwards got it from the move; a move refused at either end leaves it on this button.
        button(book, "addButton")->setFocus();
        QSignalSpy changes(listOf(book)->model(), &QAbstractItemModel::dataChanged);
        for (const char* m = c.moves; *m; ++m)
            (*m == 'u' ? button(book, "upButton") : button(book, "downButton"))->click();
        // The view hears of both columns of both rows that changed, so it shows them anew.
        QSet<int> rowsShownAnew;
        // The first two arguments of dataChanged are the top left and bottom right index. Only a
        // signal that spans columns 0 to 1 counts, and each row in its range is noted.
        for (const QList<QVariant>& args : changes) {
            const auto from = args[0].value<QModelIndex>(), to = args[1].value<QModelIndex>();
            if (from.column() == 0 && to.column() == 1)
                for (int row = from.row(); row <= to.row(); ++row)
                    rowsShownAnew.insert(row);
        }
        // Turns positions counted from 1 into rows counted from 0. For middle_up, 3 and 2 become
        // rows 2 and 1, the two that changed places; for a refused move both are the same row,
        // which must not have been announced.
        const int low = qMin(c.selected, c.selectedAfter) - 1,
                  high = qMax(c.selected, c.selectedAfter) - 1;
        EXPECT_EQ(rowsShownAnew.contains(low) && rowsShownAnew.contains(high), c.moved);
        EXPECT_EQ(listed(book), lettered(QString::fromLatin1(c.order)));
        EXPECT_EQ(selectedPosition(book), c.selectedAfter);
        EXPECT_EQ(listOf(book)->hasFocus(), c.moved);
        // Unloading writes the list, so the file can be compared straight afterwards.
        book->unload();
        EXPECT_EQ(bookFile(), addressbook::format(lettered(QString::fromLatin1(c.order))));
    }
}

TEST_F(AddressBookWindowTest, MovedEntryKeepsBytesOutsideTheCodePage) {
    // UTF-8 bytes that the code page cannot decode, so the list can show them only with
    // replacement characters. Saving the shown text would lose the name for good.
    const QByteArray damaged = "\"" + QStringLiteral("あいう").toUtf8() + "\",\"u@x\"\r\n";
    dir.write("address1.dat", damaged + "\"b\",\"b@x\"\r\n");
    AddressBookWindow* book = openBook();
    select(book, 1);
    button(book, "downButton")->click();
    book->unload();
    // The whole entry has changed places with its neighbour, bytes included: the original bytes
    // travel with the entry and not with the row.
    EXPECT_EQ(bookFile(), "\"b\",\"b@x\"\r\n" + damaged);
}

TEST_F(AddressBookWindowTest, CommandsThatNeedASelectionDoNothingWithoutOne) {
    // An empty string stands for no file at all, so the commands are tried on an empty list as
    // well as on a filled one with nothing selected.
    for (const char* letters : {"", "abc"}) {
        SCOPED_TRACE(letters);
        const QList<Entry> entries = lettered(QString::fromLatin1(letters));
        if (entries.isEmpty())
            QFile::remove(dir.file("address1.dat"));
        else
            writeBook(entries);
        MainWindow* main = start();
        // A known text in the box, so that a choose command that went ahead without a selection
        // would show up as a changed or emptied recipient.
        control<DirectInputLineEdit>(main, "recipientBox")->setText(QStringLiteral("keep@x"));
        AddressBookWindow* book = loadedWindow<AddressBookWindow>();
        book->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(book));
        ASSERT_EQ(selectedPosition(book), 0);
        for (QPushButton* b :
             {button(book, "editButton"), button(book, "deleteButton"), button(book, "upButton"),
              button(book, "downButton"), button(book, "chooseButton")}) {
            // An empty name means that no modal window opened, neither a dialog nor a message. The
            // checks below then rule out that the click closed the book or changed its list.
            EXPECT_EQ(modalOpenedBy([&] { QTest::mouseClick(b, Qt::LeftButton); }), QString())
                << b->text().toStdString();
            EXPECT_EQ(loadedWindow<AddressBookWindow>(), book);
            EXPECT_TRUE(book->isVisible());
            EXPECT_EQ(listed(book), entries);
        }
        EXPECT_EQ(control<DirectInputLineEdit>(main, "recipientBox")->text(),
                  QStringLiteral("keep@x"));

        // 追加 and 閉じる work whatever is selected.
        EXPECT_TRUE(
            withModal<Dialog>([&] { QTest::mouseClick(button(book, "addButton"), Qt::LeftButton); },
                              [&](Dialog* dialog) {
                                  EXPECT_STREQ(dialog->metaObject()->className(), "AddEntryDialog");
                                  dialog->unload();
                              }));
        QTest::mouseClick(button(book, "closeButton"), Qt::LeftButton);
        EXPECT_EQ(loadedWindow<AddressBookWindow>(), nullptr);
        // Closing an empty book creates no file, while the filled book's file stays where it was.
        EXPECT_EQ(dir.exists("address1.dat"), !entries.isEmpty());
        unloadAllWindows();
    }
}

TEST_F(AddressBookWindowTest, DeletedEntryLeavesTheFileAndAnEmptiedListKeepsTheOldFile) {
    writeBook(lettered("abc"));
    AddressBookWindow* book = openBook();
    select(book, 2);
    button(book, "deleteButton")->click();
    EXPECT_EQ(listed(book), lettered("ac"));
    // Deleting leaves nothing selected, so another click on the delete button would do nothing
    // until an entry is selected again.
    EXPECT_EQ(selectedPosition(book), 0);
    button(book, "closeButton")->click();
    EXPECT_EQ(bookFile(), addressbook::format(lettered("ac")));

    book = openBook();
    EXPECT_EQ(listed(book), lettered("ac"));
    // Position 1 both times: once a is gone, c moves up into its place.
    for (int i = 0; i < 2; ++i) {
        select(book, 1);
        button(book, "deleteButton")->click();
    }
    EXPECT_EQ(listOf(book)->model()->rowCount(), 0);
    button(book, "closeButton")->click();
    // Saving an empty list leaves the file as it is, so the two entries deleted last are still on
    // disk and the next opening lists them again.
    EXPECT_EQ(bookFile(), addressbook::format(lettered("ac")));
    EXPECT_EQ(listed(openBook()), lettered("ac"));
}

TEST_F(AddressBookWindowTest, ClickInTheEmptyRecipientBoxOpensTheBookAndPickFillsIt) {
    writeBook({{QStringLiteral("山田"), QStringLiteral("yamada@x")}, {"Sato", "sato@x"}});
    MainWindow* main = start();
    EXPECT_TRUE(withModal<AddressBookWindow>(
        [&] {
            // A click in the box opens the book only while the box is empty, so this has to come
            // before anything fills it.
            QTest::mouseClick(control<DirectInputLineEdit>(main, "recipientBox"), Qt::LeftButton);
        },
        [&](AddressBookWindow* book) {
            select(book, 2);
            QTest::mouseClick(button(book, "chooseButton"), Qt::LeftButton);
        }));
    // Choosing puts the entry's address into the box, not its name, and closes the book.
    EXPECT_EQ(control<DirectInputLineEdit>(main, "recipientBox")->text(), QStringLiteral("sato@x"));
    EXPECT_EQ(loadedWindow<AddressBookWindow>(), nullptr);
    // The box now holds sato@x, so the same click as before must open nothing and leave the text
    // to be edited.
    EXPECT_EQ(modalOpenedBy([&] {
                  QTest::mouseClick(control<DirectInputLineEdit>(main, "recipientBox"),
                                    Qt::LeftButton);
              }),
              QString());

    // 選択 replaces whatever the box held.
    control<DirectInputLineEdit>(main, "recipientBox")->setText(QStringLiteral("old@x"));
    // The menu action opens the book whatever the box holds, which is the way to replace a
    // recipient already entered.
    EXPECT_TRUE(withModal<AddressBookWindow>(
        [&] { control<QAction>(main, "addressBookAction")->trigger(); },
        [&](AddressBookWindow* book) {
            select(book, 1);
            button(book, "chooseButton")->click();
        }));
    EXPECT_EQ(control<DirectInputLineEdit>(main, "recipientBox")->text(),
              QStringLiteral("yamada@x"));
}

TEST_F(AddressBookWindowTest, ShutDownLeavesANeverShownBookAloneAndRewritesAShownOne) {
    const QByteArray kept = addressbook::format({{"a", "1"}, {"b", ""}});
    // Shown, the book is written when the window goes; a file is written anew (a new file put in
    // its place) only when its bytes would change.
    const struct {
        const char* name;
        // No value stands for a file that does not exist, as distinct from one that is empty.
        std::optional<QByteArray> before;
        std::optional<QByteArray> after;
        bool writtenAnew;
        std::optional<QByteArray> meanwhile = std::nullopt; // written while the book is loaded
    } cases[] = {
        {"no_file_stays_absent", std::nullopt, std::nullopt, false},
        {"book_as_the_writer_writes_it_is_left_alone", kept, kept, false},
        {"a_blank_line_is_dropped_and_the_entries_after_it_kept", kept + "\r\n\"c\",\"3\"\r\n",
         kept + "\"c\",\"3\"\r\n", true},
        {"an_empty_name_with_an_address_is_kept", QByteArray("\"\",\"1\"\r\n\"b\",\"2\"\r\n"),
         QByteArray("\"\",\"1\"\r\n\"b\",\"2\"\r\n"), false},
        {"hand_edited_file_is_written_in_the_format", QByteArray("a , 1\r\n\"b\""), kept, true},
        {"line_feeds_alone_become_crlf", QByteArray("\"a\",\"1\"\n\"b\",\"\"\n"), kept, true},
        {"file_changed_meanwhile_gets_the_list", kept, kept, true, QByteArray("\"z\",\"9\"\r\n")},
    };
    // A file put in place of another has a different inode, so comparing inodes tells a rewrite
    // from a file left alone even when the bytes are equal. 0 stands for a missing file.
    const auto inode = [&] {
        struct stat st {};
        return stat(QFile::encodeName(dir.file("address1.dat")).constData(), &st) == 0 ? st.st_ino
                                                                                       : 0;
    };
    for (const bool shown : {true, false}) {
        // Each case runs once shown and once never shown. Take hand_edited_file: its unquoted a
        // and 1 and its lone b read as the entries of kept. Shown, it is rewritten with quotes and
        // CR LF; never shown, it keeps its loose form.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(shown ? "shown" : "never shown");
            QFile::remove(dir.file("address1.dat"));
            if (c.before) dir.write("address1.dat", *c.before);
            MainWindow* main = start();
            if (shown) {
                loadedWindow<AddressBookWindow>()->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(loadedWindow<AddressBookWindow>()));
            }
            // Comes after the load, so the list still holds the old entries while the file holds z
            // and 9. The shown book puts its list back; the hidden one leaves the newer file
            // alone.
            if (c.meanwhile) dir.write("address1.dat", *c.meanwhile);
            // Bytes and inode are taken after that outside write, so what differs later is the
            // work of the shut-down alone.
            const std::optional<QByteArray> left =
                dir.exists("address1.dat") ? std::optional(bookFile()) : std::nullopt;
            const ino_t before = inode();
            // Closing the main window ends the program's other windows too, and with them the
            // address book; no dialog may be left once the deletions have run.
            main->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(loadedWindows<Dialog>().isEmpty());
            // A book the user never saw is left as the file holds it, whatever that is.
            const std::optional<QByteArray> after = shown ? c.after : left;
            EXPECT_EQ(dir.exists("address1.dat"), after.has_value());
            if (after) {
                EXPECT_EQ(bookFile(), *after);
                // Never shown, the file keeps its inode in every case. Shown, it changes only
                // where the bytes on disk differ from the list, as in file_changed_meanwhile,
                // whose bytes before and after are otherwise the same.
                EXPECT_EQ(inode() != before, shown && c.writtenAnew);
            }
        }
    }
}

// Covers move, delete, add and edit on a shown book. The last two change the model directly and go
// round the dialogs, so saving has to follow from the state of the list and not from the command
// that altered it.
TEST_F(AddressBookWindowTest, AnyChangeToTheListWritesTheBook) {
    const QByteArray original = addressbook::format(lettered("abc"));
    const struct {
        const char* name;
        std::function<void(AddressBookWindow*)> change;
        QByteArray after;
    } cases[] = {
        {"moved", [](AddressBookWindow* b) { select(b, 2), b->moveUp(); },
         addressbook::format(lettered("bac"))},
        {"deleted", [](AddressBookWindow* b) { select(b, 3), b->deleteEntry(); },
         addressbook::format(lettered("ab"))},
        {"added",
         [](AddressBookWindow* b) {
             entriesOf(b)->appendEntry({"d", "d@x"});
         },
         addressbook::format(lettered("abcd"))},
        {"edited",
         [](AddressBookWindow* b) { entriesOf(b)->setData(entriesOf(b)->index(0, 1), "z@x"); },
         QByteArray("\"a\",\"z@x\"\r\n") + addressbook::format(lettered("bc"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before has saved its own change, so the file is set back to abc each time.
        dir.write("address1.dat", original);
        AddressBookWindow* book = openBook();
        c.change(book);
        // No save is asked for explicitly; unloading alone has to write the change.
        book->unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bookFile(), c.after);
    }
}

// Guards against a partial save: a book of this size may be closed while its reading is still
// going on, and writing what has been listed so far would cut the file short.
TEST_F(AddressBookWindowTest, FortyThousandEntriesLoadAndWriteBackWhole) {
    QList<Entry> entries;
    for (int i = 0; i < 40000; ++i)
        entries.append({QStringLiteral("名前%1").arg(i), QStringLiteral("u%1@example.jp").arg(i)});
    writeBook(entries);
    // Taken from the disk once, before either pass, so the second pass also checks that the first
    // has left the file intact.
    const QByteArray before = bookFile();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "never shown, its read perhaps still running");
        // Never shown, it is closed as soon as the start-up has begun reading the book.
        MainWindow* main = start();
        if (shown) {
            AddressBookWindow* book = loadedWindow<AddressBookWindow>();
            book->show();
            // The full count is expected right after show, so a shown book has to wait for the
            // rest of its entries.
            EXPECT_EQ(listOf(book)->model()->rowCount(), 40000);
        }
        // In the hidden pass the read may still be running here. The shut-down must deal with it
        // and leave no window behind.
        main->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(loadedWindows<Dialog>().isEmpty());
        EXPECT_EQ(bookFile(), before);
    }
}

} // namespace
