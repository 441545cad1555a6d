// AddressBookWindow, the address book window: the list of entries and the commands that edit and
// pick them.
#pragma once

#include "platform/dialog.h"

#include <utility>

class AddressBookModel;
class BookReading;
class EntryDialog;
class EtchedLine;
class QPushButton;
class QTreeView;

// The widths of the two columns in twips, from the list's width in twips.
std::pair<float, float> addressColumnWidths(int listWidthTwips);

class AddressBookWindow : public Dialog {
    Q_OBJECT
public:
    // Only the window itself: loading starts reading the book, and its list and buttons are
    // made when it is first shown.
    explicit AddressBookWindow(QWidget* placedOver = nullptr);
    ~AddressBookWindow() override;

    // Shown the first time, the window waits for the book to be read and lists it.
    void setVisible(bool visible) override;

    void addEntry();
    void editEntry();
    void deleteEntry();
    void moveUp();
    void moveDown();
    void chooseEntry();
    void closeBook();

Q_SIGNALS:
    // 選択 picked an entry; the window closes right after.
    void addressChosen(const QString& address);

protected:
    void onLoad() override;
    void onUnload() override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    // The selected entry's row, or -1 when none is selected.
    int selectedRow() const;
    // Exchanges the selected entry with its neighbour at the given offset, if there is one.
    void moveSelected(int offset);
    // Runs an entry dialog over the book; the entry it gives goes to store.
    void runEntryDialog(EntryDialog* dialog,
                        void (AddressBookWindow::*store)(const QString&, const QString&));
    void appendTypedEntry(const QString& name, const QString& address);
    void changeSelectedEntry(const QString& name, const QString& address);

    // Null until the window is first shown.
    QTreeView* addressList = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* editButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* upButton = nullptr;
    QPushButton* downButton = nullptr;
    QPushButton* chooseButton = nullptr;
    QPushButton* closeButton = nullptr;
    EtchedLine* shadowLine = nullptr;
    EtchedLine* highlightLine = nullptr;
    AddressBookModel* entries_ = nullptr;
    BookReading* reading_;

    // Loaded before the main window had a place of its own (a first run, which lets the window
    // system place it): placed against it when first shown instead.
    bool placeWhenShown_ = false;
};
