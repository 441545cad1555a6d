// AddressBookModel, the address book's entries as a two-column list over the file's bytes.
#pragma once

#include "addressbook/address_book_file.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <utility>

// A field read from the file is only where its bytes lie in the book the model keeps, decoded
// when a view asks for its text: a full book costs little more memory than the file itself, no
// allocation per entry, and an unchanged field is written back byte for byte (also when it is
// not valid code page 932). A typed field keeps its text.
class AddressBookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, AddressColumn, ColumnCount };

private:
    struct Field {
        qsizetype start = 0;  // into book_, or for a typed field into typed_
        qsizetype length = 0; // below zero for a typed field
        bool typed() const { return length < 0; }
    };
    struct Row {
        Field fields[ColumnCount];
    };

public:
    // A book file's bytes and the rows found in them, made without a model on any thread and
    // given to one by take().
    class Listing {
        friend class AddressBookModel;
        QByteArray book;
        std::shared_ptr<const char> memory;
        QList<Row> rows;
        qsizetype loadedAsWritten = -1;
    };
    // Lists the entries of a book file's bytes; memory, when given, is where they lie. Looks at
    // abandoned, when given, between pieces of the book, and gives nullopt once it is set.
    static std::optional<Listing> list(QByteArray bytes, std::shared_ptr<const char> memory = {},
                                       const std::atomic<bool>* abandoned = nullptr);
    // Lists a book listed beforehand, in place of everything listed so far.
    void take(Listing listing);

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    void appendEntry(const addressbook::Entry& entry);
    void setEntry(int row, const QString& name, const QString& address);
    // Exchanges the entries of two rows; the view hears of both as changed.
    void exchange(int row, int other);

    QString text(int row, Column column) const;
    // The entries as the file will hold them: fields read from a file as their bytes.
    QList<addressbook::Entry> entriesForFile() const;
    // The bytes the book was read from, while the rows are exactly those bytes as the writer
    // lays them out and nothing has changed since; nullopt otherwise and for an empty book.
    std::optional<QByteArrayView> unchangedFile() const;

private:
    // The rows of the entries in a whole book file, and where its lines stop being laid out as
    // the writer lays them out (-1 when one is not); nullopt once abandoned is set.
    static std::optional<std::pair<QList<Row>, qsizetype>>
    scanRows(QByteArrayView read, const std::atomic<bool>* abandoned);

    void setField(Field& field, const QString& text);
    QByteArrayView bytes(const Field& field) const;
    void changed() { loadedAsWritten_ = -1; }

    // Where a full book's bytes lie; it goes after book_, which may read from it.
    std::shared_ptr<const char> memory_;
    QByteArray book_;
    QStringList typed_;
    QList<Row> rows_;
    // The length of the file as read, while it was laid out exactly as the writer lays it out and
    // the rows have not changed since; -1 otherwise.
    qsizetype loadedAsWritten_ = -1;
};
