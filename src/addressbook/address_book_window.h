// AddressBookWindow, the address book window: the list of entries and the commands that edit and
// pick them.
#pragma once

#include "platform/dialog.h"

#include <utility>

class AddressBookModel;
class EntryDialog;
class EtchedLine;
class QPushButton;
class QTreeView;

// The widths of the two columns in twips, from the list's width in twips.
std::pair<float, float> addressColumnWidths(int listWidthTwips);

class AddressBookWindow : public Dialog {
    Q_OBJECT
public:
    explicit AddressBookWindow(QWidget* placedOver = nullptr);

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
    // The selected entry's row, or -1 when none is selected.
    int selectedRow() const;
    // Exchanges the selected entry with its neighbour at the given offset, if there is one.
    void moveSelected(int offset);
    // Runs an entry dialog over the book; the entry it gives goes to store.
    void runEntryDialog(EntryDialog* dialog,
                        void (AddressBookWindow::*store)(const QString&, const QString&));
    void appendTypedEntry(const QString& name, const QString& address);
    void changeSelectedEntry(const QString& name, const QString& address);

    QTreeView* addressList;
    QPushButton* addButton;
    QPushButton* editButton;
    QPushButton* deleteButton;
    QPushButton* upButton;
    QPushButton* downButton;
    QPushButton* chooseButton;
    QPushButton* closeButton;
    EtchedLine* shadowLine;
    EtchedLine* highlightLine;
    AddressBookModel* entries_;

    // Loaded before the main window had a place of its own (a first run, which lets the window
    // system place it): placed against it when first shown instead.
    bool placeWhenShown_ = false;
};
