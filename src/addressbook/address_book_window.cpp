// The address book window's layout, loading, saving and commands.
#include "addressbook/address_book_window.h"

#include "addressbook/address_book_model.h"
#include "addressbook/book_reading.h"
#include "addressbook/entry_dialogs.h"
#include "app/app_state.h"
#include "platform/accessible_names.h"
#include "platform/buttons.h"
#include "platform/etched_line.h"
#include "platform/text_file.h"
#include "platform/twips.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTreeView>

#include <optional>

namespace {

constexpr int clientWidth = 5565;
constexpr int clientHeight = 3945;

// Every button of the window has the same size. None is the default one, so Enter presses the
// focused button only.
QPushButton* bookButton(const char* name, const QString& caption, int left, int top,
                        QWidget* parent) {
    QPushButton* button = makeButton(caption, twips::rect(left, top, 975, 375), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Whether the file holds exactly the given bytes; false when it cannot be read.
bool fileHolds(const QString& path, QByteArrayView bytes) {
    QFile file;
    if (textfile::openForReading(file, path) != textfile::Opened::Regular ||
        file.size() != bytes.size())
        return false;
    // In pieces, so comparing a full book costs no second copy of it.
    constexpr qsizetype piece = qsizetype(1) << 20;
    QByteArray buffer(qMin(piece, bytes.size()), Qt::Uninitialized);
    for (qsizetype at = 0; at < bytes.size();) {
        const qint64 n = file.read(buffer.data(), qMin(piece, bytes.size() - at));
        if (n <= 0 || QByteArrayView(buffer.constData(), n) != bytes.sliced(at, n)) return false;
        at += n;
    }
    char more;
    return file.read(&more, 1) == 0;
}

} // namespace

std::pair<float, float> addressColumnWidths(int listWidthTwips) {
    const float width = float(listWidthTwips);
    return {width / 2.0f - 50.0f, width / 2.0f};
}

AddressBookWindow::AddressBookWindow(QWidget* placedOver)
    : Dialog(placedOver)
    , reading_(new BookReading(this)) {
    setObjectName(QStringLiteral("AddressBookWindow"));
    makeFixedDialog(QStringLiteral("Korinto - アドレス帳"), clientWidth, clientHeight);
}

AddressBookWindow::~AddressBookWindow() = default;

void AddressBookWindow::build() {
    // Made in tab order.
    addButton = bookButton("addButton", QStringLiteral("追加"), 4440, 240, this);
    deleteButton = bookButton("deleteButton", QStringLiteral("削除"), 4440, 1200, this);
    upButton = bookButton("upButton", QStringLiteral("↑上へ"), 4440, 1920, this);
    downButton = bookButton("downButton", QStringLiteral("↓下へ"), 4440, 2400, this);
    closeButton = bookButton("closeButton", QStringLiteral("閉じる"), 4440, 3480, this);
    setCancelButton(closeButton);
    chooseButton = bookButton("chooseButton", QStringLiteral("選択"), 3240, 3480, this);

    entries_ = new AddressBookModel(this);
    addressList = new QTreeView(this);
    addressList->setObjectName(QStringLiteral("addressList"));
    addressList->setGeometry(twips::rect(120, 120, 4215, 3015));
    addressList->setAccessibleName(QStringLiteral("アドレス帳"));
    addressList->setRootIsDecorated(false);
    addressList->setItemsExpandable(false);
    addressList->setUniformRowHeights(true);
    addressList->setSortingEnabled(false);
    addressList->setSelectionMode(QAbstractItemView::SingleSelection);
    addressList->setSelectionBehavior(QAbstractItemView::SelectRows);
    addressList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    addressList->setAllColumnsShowFocus(true);
    addressList->setModel(entries_);
    addressList->header()->setStretchLastSection(false);
    addressList->header()->setSectionsMovable(false);
    addressList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    editButton = bookButton("editButton", QStringLiteral("編集"), 4440, 720, this);

    shadowLine = new EtchedLine(EtchedLine::Shadow, this);
    shadowLine->setObjectName(QStringLiteral("shadowLine"));
    shadowLine->setTwips(0, 3240, 5520);
    highlightLine = new EtchedLine(EtchedLine::Highlight, this);
    highlightLine->setObjectName(QStringLiteral("highlightLine"));
    highlightLine->setTwips(0, 3255, 5520);

    setTabOrder(addButton, deleteButton);
    setTabOrder(deleteButton, upButton);
    setTabOrder(upButton, downButton);
    setTabOrder(downButton, closeButton);
    setTabOrder(closeButton, chooseButton);
    setTabOrder(chooseButton, addressList);
    setTabOrder(addressList, editButton);

    connect(addButton, &QPushButton::clicked, this, &AddressBookWindow::addEntry);
    connect(editButton, &QPushButton::clicked, this, &AddressBookWindow::editEntry);
    connect(deleteButton, &QPushButton::clicked, this, &AddressBookWindow::deleteEntry);
    connect(upButton, &QPushButton::clicked, this, &AddressBookWindow::moveUp);
    connect(downButton, &QPushButton::clicked, this, &AddressBookWindow::moveDown);
    connect(chooseButton, &QPushButton::clicked, this, &AddressBookWindow::chooseEntry);
    connect(closeButton, &QPushButton::clicked, this, &AddressBookWindow::closeBook);

    const auto [nameWidth, addressWidth] =
        addressColumnWidths(twips::fromPixels(addressList->width()));
    addressList->setColumnWidth(AddressBookModel::NameColumn, twips::toPixels(nameWidth));
    addressList->setColumnWidth(AddressBookModel::AddressColumn, twips::toPixels(addressWidth));

    if (auto listing = reading_->take()) entries_->take(std::move(*listing));
    accessiblenames::nameControls(this);
}

void AddressBookWindow::setVisible(bool visible) {
    // The list as read when the window was loaded, whole, however long the read still takes.
    if (visible && !addressList) build();
    Dialog::setVisible(visible);
}

int AddressBookWindow::selectedRow() const {
    if (!addressList) return -1;
    const QModelIndexList selected = addressList->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void AddressBookWindow::onLoad() {
    if (const QWidget* main = placedOver()) {
        // Level with the main window as it stands now; where nothing has placed it, the window
        // system puts it where it likes, and the first showing places the book against it there.
        placeWhenShown_ = !main->testAttribute(Qt::WA_Moved);
        if (!placeWhenShown_) centreOver(*main, false);
    }
    // Read beside the event loop; the list is made when the window is first shown.
    reading_->start(appState().addressBookPath);
}

void AddressBookWindow::showEvent(QShowEvent* event) {
    if (placeWhenShown_) {
        placeWhenShown_ = false;
        if (placedOver()) centreOver(*placedOver(), false);
    }
    Dialog::showEvent(event);
}

void AddressBookWindow::onUnload() {
    // A book never shown is as its file was: it is neither read on nor written.
    if (!addressList) {
        reading_->abandon();
        return;
    }
    const QString& path = appState().addressBookPath;
    // A book nothing changed in, whose file still holds it as the writer would write it, is left
    // as it is: rewriting a full book costs a second and a copy of it in memory.
    if (const auto file = entries_->unchangedFile(); file && fileHolds(path, *file)) return;
    addressbook::write(path, entries_->entriesForFile());
}

void AddressBookWindow::runEntryDialog(EntryDialog* dialog,
                                       void (AddressBookWindow::*store)(const QString&,
                                                                        const QString&)) {
    const QPointer<EntryDialog> open = dialog;
    connect(dialog, &EntryDialog::entryGiven, this, store);
    dialog->showModal();
    // Ended some other way than its own unload (hidden), it goes all the same.
    if (open) open->unload();
}

void AddressBookWindow::addEntry() {
    runEntryDialog(new AddEntryDialog(this), &AddressBookWindow::appendTypedEntry);
}

void AddressBookWindow::appendTypedEntry(const QString& name, const QString& address) {
    entries_->appendEntry({name, address});
}

void AddressBookWindow::editEntry() {
    const int row = selectedRow();
    if (row < 0) return;
    auto* dialog = new EditEntryDialog(this);
    dialog->setEntry(entries_->text(row, AddressBookModel::NameColumn),
                     entries_->text(row, AddressBookModel::AddressColumn));
    runEntryDialog(dialog, &AddressBookWindow::changeSelectedEntry);
}

void AddressBookWindow::changeSelectedEntry(const QString& name, const QString& address) {
    entries_->setEntry(selectedRow(), name, address);
}

void AddressBookWindow::deleteEntry() {
    const int row = selectedRow();
    if (row < 0) return;
    entries_->removeRow(row);
    // Nothing is selected afterwards, so a second 削除 cannot take a neighbour by surprise.
    addressList->clearSelection();
}

void AddressBookWindow::moveUp() {
    moveSelected(-1);
}
void AddressBookWindow::moveDown() {
    moveSelected(1);
}

void AddressBookWindow::moveSelected(int offset) {
    const int row = selectedRow();
    if (row < 0) return;
    const int target = row + offset;
    if (target < 0 || target >= entries_->rowCount()) return;
    entries_->exchange(row, target);
    const QModelIndex moved = entries_->index(target, AddressBookModel::NameColumn);
    addressList->setCurrentIndex(moved);
    addressList->scrollTo(moved);
    addressList->setFocus();
}

void AddressBookWindow::chooseEntry() {
    const int row = selectedRow();
    if (row < 0) return;
    Q_EMIT addressChosen(entries_->text(row, AddressBookModel::AddressColumn));
    unload();
}

void AddressBookWindow::closeBook() {
    unload();
}
