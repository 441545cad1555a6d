// AddressBookWindow, the address book window: the list of entries and the commands that edit and
// pick them.
#pragma once

#include "addressbook/address_book_file.h"
#include "platform/form.h"

#include <QByteArray>

#include <memory>
#include <utility>

class EtchedLine;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The widths of the two columns in twips, from the list's width in twips.
std::pair<float, float> addressColumnWidths(int listWidthTwips);

class AddressBookWindow : public Form {
    Q_OBJECT
public:
    explicit AddressBookWindow(QWidget* placedOver = nullptr);
    ~AddressBookWindow() override;

    QTreeWidget* addressList;
    QPushButton* addButton;
    QPushButton* editButton;
    QPushButton* deleteButton;
    QPushButton* upButton;
    QPushButton* downButton;
    QPushButton* chooseButton;
    QPushButton* closeButton;
    EtchedLine* shadowLine;
    EtchedLine* highlightLine;

    // The selected entry's item, or nullptr when none is selected.
    QTreeWidgetItem* selectedEntry() const;
    // The list's entries from the first position to the last, as they are shown.
    QList<addressbook::Entry> entries() const;
    void appendEntry(const addressbook::Entry& entry);

    void addEntry();
    void editEntry();
    void deleteEntry();
    void moveUp();
    void moveDown();
    void chooseEntry();
    void closeBook();

Q_SIGNALS:
    void addressChosen(const QString& address);

protected:
    void onLoad() override;
    void onUnload() override;
    void showEvent(QShowEvent* event) override;

private:
    // Loaded before the main window had a place of its own (a first run, which lets the window
    // system place it): placed against it when first shown instead.
    bool placeWhenShown_ = false;
    // Where a full book's bytes lie; it goes after book, which may read from it.
    std::shared_ptr<char> bookMemory;
    // The file's bytes as Load read them, and those of entries added as bytes, which the list's
    // items point into.
    QByteArray book;
    // The length of the file as Load read it, while the file was laid out exactly as the writer
    // lays it out and the list has not changed since; -1 otherwise.
    qsizetype loadedAsWritten_ = -1;
    // Lists the entries Load read, which begin at offset in book.
    void listEntries(qsizetype offset);
    // Exchanges the selected entry with its neighbour at the given offset, if there is one.
    void moveSelected(int offset);
};
