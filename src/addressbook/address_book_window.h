// Form5, the address book window: the list of entries and the commands that edit and pick them.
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

class Form5 : public Form {
    Q_OBJECT
public:
    Form5();
    ~Form5() override;

    QTreeWidget* ListView1;
    QPushButton* Command1;
    QPushButton* Command7;
    QPushButton* Command2;
    QPushButton* Command3;
    QPushButton* Command4;
    QPushButton* Command6;
    QPushButton* Command5;
    EtchedLine* Line1;
    EtchedLine* Line2;

    // The selected entry's item, or nullptr when none is selected.
    QTreeWidgetItem* selectedEntry() const;
    // The list's entries from the first position to the last, as they are shown.
    QList<addressbook::Entry> entries() const;
    void appendEntry(const addressbook::Entry& entry);

    void Command1_Click();
    void Command7_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command6_Click();
    void Command5_Click();

protected:
    void Form_Load() override;
    void Form_QueryUnload() override;

private:
    // Where a full book's bytes lie; it goes after book, which may read from it.
    std::shared_ptr<char> bookMemory;
    // The file's bytes as Load read them, and those of entries added as bytes, which the list's
    // items point into.
    QByteArray book;
    // Exchanges the selected entry with its neighbour at the given offset, if there is one.
    void moveSelected(int offset);
};
