// The address book's list model: reading the file's bytes into rows, the edits, the file's view.
#include "addressbook/address_book_model.h"

#include <utility>

namespace {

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

} // namespace

int AddressBookModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int AddressBookModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AddressBookModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return text(index.row(), Column(index.column()));
}

bool AddressBookModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != Qt::EditRole) return false;
    setField(rows_[index.row()].fields[index.column()], value.toString());
    changed();
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant AddressBookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("名前");
    case AddressColumn:
        return QStringLiteral("メールアドレス");
    default:
        return {};
    }
}

Qt::ItemFlags AddressBookModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool AddressBookModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rows_.size()) return false;
    beginRemoveRows(parent, row, row + count - 1);
    rows_.remove(row, count);
    changed();
    endRemoveRows();
    return true;
}

std::optional<std::pair<QList<AddressBookModel::Row>, qsizetype>>
AddressBookModel::scanRows(QByteArrayView read, const std::atomic<bool>* abandoned) {
    // A piece of the book small enough that a read no longer wanted ends at once.
    constexpr int entriesPerPiece = 1 << 16;
    QList<Row> listed;
    // Room for a row per line at once: growing a list of a million rows step by step copies it
    // and maps and unmaps memory, which stalls the other threads' page faults meanwhile.
    listed.reserve(read.count('\n') + 1);
    addressbook::EntryScanner scanner(read);
    addressbook::EntrySpans spans;
    // Where the next line starts while every line so far is laid out as the writer writes it.
    qsizetype line = 0;
    int inPiece = 0;
    while (scanner.next(spans)) {
        if (line >= 0) line = afterLineAsWritten(read, line, spans);
        Row row;
        row.fields[NameColumn] = {spans.name.start, spans.name.length};
        row.fields[AddressColumn] = {spans.address.start, spans.address.length};
        listed.append(row);
        if (++inPiece == entriesPerPiece) {
            inPiece = 0;
            if (abandoned && abandoned->load(std::memory_order_relaxed)) return std::nullopt;
        }
    }
    return std::pair{std::move(listed), line};
}

std::optional<AddressBookModel::Listing>
AddressBookModel::list(QByteArray bytes, std::shared_ptr<const char> memory,
                       const std::atomic<bool>* abandoned) {
    auto scanned = scanRows(bytes, abandoned);
    if (!scanned) return std::nullopt;
    Listing listing;
    listing.rows = std::move(scanned->first);
    listing.loadedAsWritten = scanned->second == bytes.size() ? bytes.size() : -1;
    listing.book = std::move(bytes);
    listing.memory = std::move(memory);
    return listing;
}

void AddressBookModel::take(Listing listing) {
    beginResetModel();
    // The bytes go before the memory they may read from.
    book_ = std::move(listing.book);
    memory_ = std::move(listing.memory);
    typed_.clear();
    rows_ = std::move(listing.rows);
    loadedAsWritten_ = listing.loadedAsWritten;
    endResetModel();
}

void AddressBookModel::appendEntry(const addressbook::Entry& entry) {
    Row row;
    const QString* texts[ColumnCount] = {&entry.name, &entry.address};
    const QByteArray* raw[ColumnCount] = {&entry.rawName, &entry.rawAddress};
    for (int column = 0; column < ColumnCount; ++column) {
        if (raw[column]->isEmpty()) {
            setField(row.fields[column], *texts[column]);
        } else {
            row.fields[column] = {book_.size(), raw[column]->size()};
            book_ += *raw[column];
        }
    }
    const int at = int(rows_.size());
    beginInsertRows({}, at, at);
    rows_.append(row);
    changed();
    endInsertRows();
}

void AddressBookModel::setEntry(int row, const QString& name, const QString& address) {
    if (row < 0 || row >= rows_.size()) return;
    setField(rows_[row].fields[NameColumn], name);
    setField(rows_[row].fields[AddressColumn], address);
    changed();
    Q_EMIT dataChanged(index(row, NameColumn), index(row, AddressColumn));
}

void AddressBookModel::exchange(int row, int other) {
    if (row == other || row < 0 || other < 0 || row >= rows_.size() || other >= rows_.size())
        return;
    std::swap(rows_[row], rows_[other]);
    changed();
    Q_EMIT dataChanged(index(qMin(row, other), NameColumn), index(qMax(row, other), AddressColumn));
}

QString AddressBookModel::text(int row, Column column) const {
    const Field& field = rows_.at(row).fields[column];
    return field.typed() ? typed_.at(field.start) : addressbook::decodeField(bytes(field));
}

QList<addressbook::Entry> AddressBookModel::entriesForFile() const {
    QList<addressbook::Entry> entries;
    entries.reserve(rows_.size());
    for (const Row& row : rows_) {
        addressbook::Entry e;
        const Field& name = row.fields[NameColumn];
        const Field& address = row.fields[AddressColumn];
        if (name.typed())
            e.name = typed_.at(name.start);
        else
            e.rawName = bytes(name).toByteArray();
        if (address.typed())
            e.address = typed_.at(address.start);
        else
            e.rawAddress = bytes(address).toByteArray();
        entries.append(std::move(e));
    }
    return entries;
}

std::optional<QByteArrayView> AddressBookModel::unchangedFile() const {
    if (loadedAsWritten_ <= 0) return std::nullopt;
    return QByteArrayView(book_).first(loadedAsWritten_);
}

void AddressBookModel::setField(Field& field, const QString& text) {
    // A field typed again takes the place of its earlier text.
    if (field.typed() && field.start < typed_.size()) {
        typed_[field.start] = text;
        return;
    }
    field = {typed_.size(), -1};
    typed_.append(text);
}

QByteArrayView AddressBookModel::bytes(const Field& field) const {
    return QByteArrayView(book_).sliced(field.start, field.length);
}
