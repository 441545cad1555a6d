// The address book window's layout, loading, saving and commands.
#include "addressbook/address_book_window.h"

#include "addressbook/entry_dialogs.h"
#include "app/app_state.h"
#include "app/saving.h"
#include "platform/buttons.h"
#include "platform/direct_input_line_edit.h"
#include "platform/etched_line.h"
#include "platform/icon.h"
#include "platform/text_file.h"
#include "platform/twips.h"

#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <sys/mman.h>

namespace {

constexpr int clientWidth = 5565;
constexpr int clientHeight = 3945;

// Every button of the window has the same size. None is the default one, so Enter presses the
// focused button only.
QPushButton* bookButton(const QString& caption, int left, int top, QWidget* parent) {
    return makeButton(caption, twips::rect(left, top, 975, 375), parent);
}

constexpr std::size_t largePage = std::size_t(2) << 20;

// Memory straight from the system in whole large pages on their boundary, which it backs with
// large pages where it has them: a page fault per 2 MiB instead of one per 4 KiB.
void* mapLarge(std::size_t size) {
    size = (size + largePage - 1) & ~(largePage - 1);
    // Mapped a page longer, then trimmed to the boundary.
    void* raw =
        mmap(nullptr, size + largePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + largePage - 1) & ~std::uintptr_t(largePage - 1);
    if (aligned > start) munmap(raw, aligned - start);
    munmap(reinterpret_cast<void*>(aligned + size), largePage - (aligned - start));
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// The whole file, or nullopt when it cannot be read. A full book's bytes go to memory of their
// own in large pages, kept alive by memory; a small one is read as any file.
std::optional<QByteArray> readBook(const QString& path, std::shared_ptr<char>& memory) {
    QFile file(path);
    // A file that exists but cannot be read is remembered, and not saved over at the close.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return readKeptFile(path);
    const qint64 size = file.size();
    if (size < qint64(largePage / 4)) return textfile::readBytes(path);
    const std::size_t mapped = (std::size_t(size) + largePage - 1) & ~(largePage - 1);
    std::shared_ptr<char> block(static_cast<char*>(mapLarge(mapped)),
                                [mapped](char* start) { munmap(start, mapped); });
    qint64 got = 0;
    while (got < size) {
        const qint64 n = file.read(block.get() + got, size - got);
        if (n <= 0) break;
        got += n;
    }
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    // A file that changed its length while it was read is read again as any file.
    char more;
    if (got != size || file.read(&more, 1) != 0) return textfile::readBytes(path);
    memory = std::move(block);
    return QByteArray::fromRawData(memory.get(), size);
}

// Memory for the list's items in aligned blocks of 2 MiB, each item the next piece of its block: a
// full book takes a handful of blocks (large pages where the system gives them) rather than one
// heap allocation, and a page fault every few items. A block goes back with its last item.
class ItemBlocks {
public:
    static void* allocate(std::size_t size) {
        size = (size + alignment - 1) & ~(alignment - 1);
        if (!current || current->used + size > blockSize) current = newBlock();
        void* piece = reinterpret_cast<char*>(current) + current->used;
        current->used += size;
        ++current->live;
        return piece;
    }

    static void release(void* piece) {
        auto* block = reinterpret_cast<Header*>(reinterpret_cast<std::uintptr_t>(piece) &
                                                ~std::uintptr_t(blockSize - 1));
        if (--block->live > 0) return;
        if (block == current)
            block->used = headerSize;
        else
            munmap(block, blockSize);
    }

private:
    struct Header {
        std::size_t used;
        std::size_t live;
    };
    static constexpr std::size_t blockSize = largePage;
    static constexpr std::size_t alignment =
        alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
    static constexpr std::size_t headerSize = (sizeof(Header) + 15) & ~std::size_t(15);
    static inline Header* current = nullptr;

    static Header* newBlock() {
        // On its own boundary, where a release finds the header from an item's address.
        auto* block = static_cast<Header*>(mapLarge(blockSize));
        block->used = headerSize;
        block->live = 0;
        return block;
    }
};

// One entry of the list. A field read from the file is only where its bytes lie in the book the
// window keeps, decoded when something asks for its text: a full book costs little more memory
// than the file itself, and an unchanged field is written back byte for byte (also when it is not
// valid code page 932). A typed field keeps its text as the item's own display data.
class EntryItem : public QTreeWidgetItem {
public:
    struct Field {
        qsizetype start = 0;
        qsizetype length = -1; // below zero for a typed field
        bool typed() const { return length < 0; }
    };

    EntryItem(const QByteArray* book, const addressbook::EntrySpans& spans)
        : EntryItem(book) {
        fields_[0] = {spans.name.start, spans.name.length};
        fields_[1] = {spans.address.start, spans.address.length};
    }
    EntryItem(const QByteArray* book, const QString& name, const QString& address)
        : EntryItem(book) {
        QTreeWidgetItem::setData(0, Qt::DisplayRole, name);
        QTreeWidgetItem::setData(1, Qt::DisplayRole, address);
    }
    // An item with a field given as bytes (start and length into the book) and the other typed.
    void setFieldBytes(int column, qsizetype start, qsizetype length) {
        fields_[column] = {start, length};
    }

    QVariant data(int column, int role) const override {
        if ((column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole) &&
            !fields_[column].typed())
            return addressbook::decodeField(bytes(column));
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override {
        if ((column == 0 || column == 1) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            fields_[column] = {};
            QTreeWidgetItem::setData(column, Qt::DisplayRole, value.toString());
            changed();
            return;
        }
        QTreeWidgetItem::setData(column, role, value);
    }

    // The entry as the file will hold it: fields from a file as their bytes.
    addressbook::Entry entryForFile() const {
        addressbook::Entry e;
        if (fields_[0].typed())
            e.name = typedText(0);
        else
            e.rawName = bytes(0).toByteArray();
        if (fields_[1].typed())
            e.address = typedText(1);
        else
            e.rawAddress = bytes(1).toByteArray();
        return e;
    }

    static void* operator new(std::size_t size) { return ItemBlocks::allocate(size); }
    static void operator delete(void* item) { ItemBlocks::release(item); }

    // Exchanges the two items' entries.
    static void exchange(EntryItem& a, EntryItem& b) {
        for (int column = 0; column < 2; ++column) {
            std::swap(a.fields_[column], b.fields_[column]);
            if (!a.fields_[column].typed() && !b.fields_[column].typed()) continue;
            const QString text = a.typedText(column);
            a.QTreeWidgetItem::setData(column, Qt::DisplayRole, b.typedText(column));
            b.QTreeWidgetItem::setData(column, Qt::DisplayRole, text);
        }
        a.changed();
        b.changed();
    }

    void changed() {
        // A change reaches the view for as many columns as the general item holds values; it
        // learns of both columns only once one of them is changed.
        if (columnCount() < 2) QTreeWidgetItem::setData(1, columnsRole, QVariant());
        emitDataChanged();
    }

private:
    static constexpr int columnsRole = Qt::UserRole + 1;

    explicit EntryItem(const QByteArray* book)
        : QTreeWidgetItem(UserType)
        , book_(book) {
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    }

    QByteArrayView bytes(int column) const {
        return QByteArrayView(*book_).sliced(fields_[column].start, fields_[column].length);
    }
    QString typedText(int column) const {
        return QTreeWidgetItem::data(column, Qt::DisplayRole).toString();
    }

    const QByteArray* book_; // the window's, which outlives its items
    Field fields_[2];
};

EntryItem* asEntry(QTreeWidgetItem* item) {
    return static_cast<EntryItem*>(item);
}

// Where the next line starts when the entry's line, starting at line, is laid out exactly as
// the writer lays it out ("name","address" and CR LF), else -1. Where every line is, writing the
// book back gives the same bytes.
qsizetype afterLineAsWritten(QByteArrayView bytes, qsizetype line,
                             const addressbook::EntrySpans& spans) {
    // An empty field has no place of its own in the bytes.
    const qsizetype nameEnd = line + 1 + spans.name.length;
    const qsizetype addressStart = nameEnd + 3;
    const qsizetype addressEnd = addressStart + spans.address.length;
    const bool asWritten = (spans.name.length == 0 || spans.name.start == line + 1) &&
                           (spans.address.length == 0 || spans.address.start == addressStart) &&
                           addressEnd + 3 <= bytes.size() && bytes[line] == '"' &&
                           bytes[nameEnd] == '"' && bytes[nameEnd + 1] == ',' &&
                           bytes[nameEnd + 2] == '"' && bytes[addressEnd] == '"' &&
                           bytes[addressEnd + 1] == '\r' && bytes[addressEnd + 2] == '\n';
    return asWritten ? addressEnd + 3 : -1;
}

// Whether the file holds exactly the given bytes; false when it cannot be read.
bool fileHolds(const QString& path, QByteArrayView bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != bytes.size())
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
    : Form(placedOver) {
    setObjectName(QStringLiteral("AddressBookWindow"));
    makeFixedDialog(QStringLiteral("Korinto - アドレス帳"), clientWidth, clientHeight);

    // Made in tab order.
    addButton = bookButton(QStringLiteral("追加"), 4440, 240, this);
    deleteButton = bookButton(QStringLiteral("削除"), 4440, 1200, this);
    upButton = bookButton(QStringLiteral("↑上へ"), 4440, 1920, this);
    downButton = bookButton(QStringLiteral("↓下へ"), 4440, 2400, this);
    closeButton = bookButton(QStringLiteral("閉じる"), 4440, 3480, this);
    chooseButton = bookButton(QStringLiteral("選択"), 3240, 3480, this);

    addressList = new QTreeWidget(this);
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
    addressList->header()->setStretchLastSection(false);
    addressList->header()->setSectionsMovable(false);
    addressList->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    editButton = bookButton(QStringLiteral("編集"), 4440, 720, this);

    shadowLine = new EtchedLine(EtchedLine::Shadow, this);
    shadowLine->setTwips(0, 3240, 5520);
    highlightLine = new EtchedLine(EtchedLine::Highlight, this);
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
}

QTreeWidgetItem* AddressBookWindow::selectedEntry() const {
    const QList<QTreeWidgetItem*> selected = addressList->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

QList<addressbook::Entry> AddressBookWindow::entries() const {
    QList<addressbook::Entry> out;
    const int count = addressList->topLevelItemCount();
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        const QTreeWidgetItem* item = addressList->topLevelItem(i);
        out.append({item->text(0), item->text(1)});
    }
    return out;
}

AddressBookWindow::~AddressBookWindow() {
    // The items read their fields from book, which goes before the widgets do.
    delete addressList;
}

void AddressBookWindow::appendEntry(const addressbook::Entry& entry) {
    auto* item = new EntryItem(&book, entry.name, entry.address);
    const QByteArray* raw[2] = {&entry.rawName, &entry.rawAddress};
    for (int column = 0; column < 2; ++column) {
        if (raw[column]->isEmpty()) continue;
        item->setFieldBytes(column, book.size(), raw[column]->size());
        book += *raw[column];
    }
    addressList->addTopLevelItem(item);
}

void AddressBookWindow::onLoad() {
    if (const QWidget* main = placedOver()) {
        // Level with the main window as it stands now; where nothing has placed it, the window
        // system puts it where it likes, and the first showing places the book against it there.
        placeWhenShown_ = !main->testAttribute(Qt::WA_Moved);
        if (!placeWhenShown_) centreOver(*main, false);
    }

    addressList->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("メールアドレス")});
    const auto [nameWidth, addressWidth] =
        addressColumnWidths(twips::fromPixels(addressList->width()));
    addressList->setColumnWidth(0, twips::toPixels(nameWidth));
    addressList->setColumnWidth(1, twips::toPixels(addressWidth));

    std::shared_ptr<char> memory;
    auto bytes = readBook(appState().addressBookPath, memory);
    if (!bytes) return;
    const qsizetype offset = book.size();
    if (book.isEmpty()) {
        book = std::move(*bytes);
        bookMemory = std::move(memory);
    } else {
        book += *bytes;
    }
    listEntries(offset);
}

void AddressBookWindow::listEntries(qsizetype offset) {
    // All items are made first and added at once: one insertion instead of one per entry.
    QList<QTreeWidgetItem*> items;
    const QByteArrayView read = QByteArrayView(book).sliced(offset);
    addressbook::EntryScanner scanner(read);
    addressbook::EntrySpans spans;
    // Where the next line starts while every line so far is laid out as the writer writes it.
    qsizetype line = offset == 0 ? 0 : -1;
    while (scanner.next(spans)) {
        if (line >= 0) line = afterLineAsWritten(read, line, spans);
        spans.name.start += offset;
        spans.address.start += offset;
        items.append(new EntryItem(&book, spans));
    }
    addressList->addTopLevelItems(items);
    if (line == read.size()) loadedAsWritten_ = read.size();
    // From here on, any change to the list means the file no longer holds the book.
    QAbstractItemModel* model = addressList->model();
    const auto changed = [this] { loadedAsWritten_ = -1; };
    connect(model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(model, &QAbstractItemModel::rowsMoved, this, changed);
    connect(model, &QAbstractItemModel::dataChanged, this, changed);
    connect(model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(model, &QAbstractItemModel::modelReset, this, changed);
}

void AddressBookWindow::showEvent(QShowEvent* event) {
    if (placeWhenShown_) {
        placeWhenShown_ = false;
        if (placedOver()) centreOver(*placedOver(), false);
    }
    Form::showEvent(event);
}

void AddressBookWindow::onUnload() {
    // A book nothing changed in, whose file still holds it as the writer would write it, is left
    // as it is: rewriting a full book costs a second and a copy of it in memory.
    if (loadedAsWritten_ > 0 &&
        fileHolds(appState().addressBookPath, QByteArrayView(book).first(loadedAsWritten_)))
        return;
    QList<addressbook::Entry> book;
    const int count = addressList->topLevelItemCount();
    book.reserve(count);
    for (int i = 0; i < count; ++i)
        book.append(asEntry(addressList->topLevelItem(i))->entryForFile());
    addressbook::write(appState().addressBookPath, book);
}

void AddressBookWindow::addEntry() {
    if (Form* dialog = Form::loadedOrNew<AddEntryDialog>()) dialog->showModal();
}

void AddressBookWindow::editEntry() {
    if (!selectedEntry()) return;
    if (Form* dialog = Form::loadedOrNew<EditEntryDialog>()) dialog->showModal();
}

void AddressBookWindow::deleteEntry() {
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    delete item;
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
    QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    const int target = addressList->indexOfTopLevelItem(item) + offset;
    if (target < 0 || target >= addressList->topLevelItemCount()) return;
    QTreeWidgetItem* neighbour = addressList->topLevelItem(target);
    EntryItem::exchange(*asEntry(item), *asEntry(neighbour));
    addressList->setCurrentItem(neighbour);
    addressList->scrollToItem(neighbour);
    addressList->setFocus();
}

void AddressBookWindow::chooseEntry() {
    const QTreeWidgetItem* item = selectedEntry();
    if (!item) return;
    Q_EMIT addressChosen(item->text(1));
    unload();
}

void AddressBookWindow::closeBook() {
    unload();
}
