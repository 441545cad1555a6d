// The address book file "address1.dat": one quoted name and quoted address per line.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

namespace addressbook {

struct Entry {
    QString name;
    QString address;
    // The file's own bytes of a field that is not valid code page 932 (a file edited in another
    // encoding), written back as they were so that reading and saving loses nothing.
    QByteArray rawName = {};
    QByteArray rawAddress = {};
    friend bool operator==(const Entry&, const Entry&) = default;
};

// Why the file could not keep a name or an address exactly as typed: it has no escape for a
// double quote or a line break, and a character outside code page 932 would come back as "?".
enum class TextFault { None, QuoteOrLineBreak, NotEncodable };
TextFault textFault(QStringView text);

// The entries of a book's text, read field by field without regard to lines. A quoted field
// runs to its closing quote (or its line end when the quote is never closed); an unquoted one to
// the next comma or line end, blanks around it dropped. Text after a closing quote up to the
// separator is ignored. A blank line, an empty name alone on its line, and an entry whose name
// and address are both empty are passed over; an entry with an empty name and an address is an
// entry. A name at the very end gets an empty address.
QList<Entry> parse(QStringView text);

// The same from the file's code page 932 bytes; a field they do not spell in code page 932 keeps
// its bytes besides its decoded text.
QList<Entry> parseBytes(QByteArrayView bytes);

// Where the fields of each entry lie in the file's bytes, read by the rules of parse: a window
// can keep the bytes and decode a field only when it is shown.
struct FieldSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};
struct EntrySpans {
    FieldSpan name, address;
};
QList<EntrySpans> scan(QByteArrayView bytes);

// The same one entry at a time, so that a caller can keep the spans where it needs them without a
// list of them all in between.
class EntryScanner {
public:
    explicit EntryScanner(QByteArrayView bytes);
    // The next entry's spans into the bytes; false once the book has ended.
    bool next(EntrySpans& entry);

private:
    FieldSpan field();
    void passSeparator();

    const char* begin_;
    const char* pos_;
    const char* end_;
    bool endedLine_ = true; // whether the last field ended its line, rather than at a comma
};

// The text of a field's bytes; each byte that is not code page 932 reads as U+FFFD.
QString decodeField(QByteArrayView field);

// The file's bytes: "name","address" and CR LF for every entry, in code page 932 (a field kept
// as bytes is written as those bytes).
QByteArray format(const QList<Entry>& entries);

// The largest book file read: 128 MiB, about 2.8 million entries. Loading a book takes about 2.5
// times its file's size in memory; a larger file is reported as unreadable and left alone.
inline constexpr qint64 maxFileSize = qint64(128) << 20;

// The book in the file; a missing, unreadable or too large file gives an empty book.
QList<Entry> read(const QString& path);

// Replaces the file with the entries. An empty book writes nothing and leaves the file as it is.
// A failed save keeps the old file and tells the user; returns false then.
bool write(const QString& path, const QList<Entry>& entries);

} // namespace addressbook
