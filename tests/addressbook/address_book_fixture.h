// What the address book's window tests share: a program folder with a book, and modal scripts.
#pragma once

#include "addressbook/address_book_file.h"
#include "addressbook/address_book_model.h"
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "support/test_support.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

// Runs trigger, which should open a modal window of type T, and script on that window once it
// runs. Returns whether the script ran. A modal window the script leaves open is unloaded, so a
// failed script never leaves a modal loop behind; if no modal window opened, nothing is left
// pending either.
template <typename T, typename Trigger, typename Script>
bool withModal(Trigger trigger, Script script) {
    bool ran = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (auto* window = qobject_cast<T*>(modal.data())) {
            ran = true;
            script(window);
        }
        if (modal && modal == QApplication::activeModalWidget())
            if (auto* form = qobject_cast<Dialog*>(modal.data())) form->unload();
    });
    timer.start(0);
    trigger();
    timer.stop();
    return ran;
}

// The class of the modal window that trigger opened (closed again at once), or "" for none.
template <typename Trigger> QString modalOpenedBy(Trigger trigger) {
    QString name;
    withModal<QWidget>(trigger, [&](QWidget* w) { name = w->metaObject()->className(); });
    return name;
}

// The focusable controls in the order Tab visits them, starting at first.
inline QList<QWidget*> tabChain(QWidget* first, int count) {
    QList<QWidget*> chain;
    QWidget* w = first;
    do {
        if (w->focusPolicy() & Qt::TabFocus && !w->isWindow()) chain.append(w);
        w = w->nextInFocusChain();
    } while (w != first && chain.size() < count);
    return chain;
}

class AddressBookTest : public ::testing::Test {
protected:
    TempAppDir dir;

    void writeBook(const QList<addressbook::Entry>& book) const {
        dir.write("address1.dat", addressbook::format(book));
    }
    QByteArray bookFile() const { return dir.read("address1.dat"); }

    // The address book on its own, loaded from the folder's file and shown modeless.
    AddressBookWindow* openBook() {
        appState().addressBookPath = dir.file("address1.dat");
        auto* book = new AddressBookWindow;
        book->load();
        book->show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(book));
        return book;
    }

    static QTreeView* listOf(const AddressBookWindow* book) {
        return control<QTreeView>(book, "addressList");
    }
    static AddressBookModel* entriesOf(const AddressBookWindow* book) {
        return qobject_cast<AddressBookModel*>(listOf(book)->model());
    }
    static QPushButton* button(const QObject* window, const char* name) {
        return control<QPushButton>(window, name);
    }

    // The list's entries from the first position to the last, as they are shown.
    static QList<addressbook::Entry> listed(const AddressBookWindow* book) {
        const QAbstractItemModel* model = listOf(book)->model();
        QList<addressbook::Entry> entries;
        for (int row = 0; row < model->rowCount(); ++row)
            entries.append(
                {model->index(row, 0).data().toString(), model->index(row, 1).data().toString()});
        return entries;
    }

    // The selected entry's position counted from 1, or 0 when none is selected.
    static int selectedPosition(const AddressBookWindow* book) {
        const QModelIndexList selected = listOf(book)->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? 0 : selected.first().row() + 1;
    }
    static void select(AddressBookWindow* book, int position) {
        QTreeView* list = listOf(book);
        list->setCurrentIndex(list->model()->index(position - 1, 0));
    }
};

// One entry per letter: name "a", address "a@x".
inline QList<addressbook::Entry> lettered(const QString& letters) {
    QList<addressbook::Entry> book;
    for (QChar c : letters)
        book.append({QString(c), QString(c) + QStringLiteral("@x")});
    return book;
}
