// AddressBookModel, the address book's entries as a two-column list over the file's bytes.
#pragma once

#include "addressbook/address_book_file.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>

// A field read from the file is only where its bytes lie in the book the model keeps, decoded
// when a view asks for its text: a full book costs little more memory than the file itself, no
// allocation per entry, and an unchanged field is written back byte for byte (also when it is
// not valid code page 932). A typed field keeps its text.
class AddressBookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { NameColumn, AddressColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;

    // Lists the entries of a book file's bytes after those already listed. memory, when given,
    // is where the bytes lie; the model keeps it as long as it reads from them.
    void appendFile(QByteArray bytes, std::shared_ptr<const char> memory = {});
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
    struct Field {
        qsizetype start = 0;  // into book_, or for a typed field into typed_
        qsizetype length = 0; // below zero for a typed field
        bool typed() const { return length < 0; }
    };
    struct Row {
        Field fields[ColumnCount];
    };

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
