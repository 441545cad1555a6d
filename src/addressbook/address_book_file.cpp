// Reading and writing the address book file.
#include "addressbook/address_book_file.h"

#include "app/saving.h"
#include "platform/codepage.h"
#include "platform/text_file.h"

#include <algorithm>

namespace addressbook {
namespace {

constexpr char16_t replacement = 0xFFFD;

// Every character the reader looks for is below 0x40, where no second byte of a double-byte
// character lies, so the file's bytes can be read for fields exactly as its decoded text.
inline char16_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}
inline char16_t unitAt(QByteArrayView bytes, qsizetype i) {
    return static_cast<uchar>(bytes[i]);
}

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t';
}
bool isLineEnd(char16_t c) {
    return c == u'\r' || c == u'\n';
}
bool isSeparator(char16_t c) {
    return c == u',' || isLineEnd(c);
}

// Comma-separated field input over the whole text, one field at a time.
template <typename View> class FieldReader {
public:
    explicit FieldReader(View text)
        : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }

    View next() {
        while (!atEnd() && isBlank(at()))
            ++pos_;
        if (atEnd()) return {};
        if (at() == u'"') return quoted();
        const qsizetype start = pos_;
        while (!atEnd() && !isSeparator(at()))
            ++pos_;
        qsizetype end = pos_;
        while (end > start && isBlank(unitAt(text_, end - 1)))
            --end;
        passSeparator();
        return text_.sliced(start, end - start);
    }

private:
    char16_t at() const { return unitAt(text_, pos_); }

    View quoted() {
        const qsizetype start = ++pos_;
        // A quote never closed ends at its line end, so no value ever holds a line break.
        while (!atEnd() && at() != u'"' && !isLineEnd(at()))
            ++pos_;
        const View value = text_.sliced(start, pos_ - start);
        if (!atEnd() && at() == u'"') ++pos_;
        while (!atEnd() && !isSeparator(at()))
            ++pos_;
        passSeparator();
        return value;
    }

    void passSeparator() {
        if (atEnd()) return;
        if (at() == u',') {
            ++pos_;
        } else if (at() == u'\r') {
            ++pos_;
            if (!atEnd() && at() == u'\n') ++pos_;
        } else if (at() == u'\n') {
            ++pos_;
        }
    }

    View text_;
    qsizetype pos_ = 0;
};

template <typename View, typename Make> QList<Entry> readEntries(View text, Make make) {
    QList<Entry> entries;
    FieldReader<View> reader(text);
    while (!reader.atEnd()) {
        const View name = reader.next();
        if (name.isEmpty()) break;
        const View address = reader.next();
        entries.append(make(name, address));
    }
    return entries;
}

void appendField(QByteArray& out, const QString& text, const QByteArray& raw) {
    out += '"';
    out += raw.isEmpty() ? cp932::encode(text) : raw;
    out += '"';
}

} // namespace

TextFault textFault(QStringView text) {
    for (QChar c : text)
        if (c == u'"' || isLineEnd(c.unicode())) return TextFault::QuoteOrLineBreak;
    // Every character without a code page form turns into one "?", and no second byte of a
    // double-byte character is ever "?", so extra question marks betray them.
    if (cp932::encode(text).count('?') != text.count(u'?')) return TextFault::NotEncodable;
    return TextFault::None;
}

QList<Entry> parse(QStringView text) {
    return readEntries(text, [](QStringView name, QStringView address) {
        return Entry{name.toString(), address.toString()};
    });
}

QList<EntrySpans> scan(QByteArrayView bytes) {
    QList<EntrySpans> spans;
    spans.reserve(bytes.count('\n') + 1);
    const auto span = [&](QByteArrayView field) {
        return field.isEmpty() ? FieldSpan{} : FieldSpan{field.data() - bytes.data(), field.size()};
    };
    FieldReader<QByteArrayView> reader(bytes);
    while (!reader.atEnd()) {
        const QByteArrayView name = reader.next();
        if (name.isEmpty()) break;
        const QByteArrayView address = reader.next();
        spans.append({span(name), span(address)});
    }
    return spans;
}

QString decodeField(QByteArrayView field) {
    // Most of a book (addresses, digits) is ASCII, which needs no converter.
    const bool ascii =
        std::all_of(field.begin(), field.end(), [](char b) { return uchar(b) < 0x80; });
    return ascii ? QString::fromLatin1(field) : cp932::decode(field);
}

QList<Entry> parseBytes(QByteArrayView bytes) {
    QList<Entry> entries;
    const QList<EntrySpans> spans = scan(bytes);
    entries.reserve(spans.size());
    for (const EntrySpans& s : spans) {
        const QByteArrayView name = bytes.sliced(s.name.start, s.name.length);
        const QByteArrayView address = bytes.sliced(s.address.start, s.address.length);
        Entry e{decodeField(name), decodeField(address)};
        // Code page 932 has no replacement character, so one marks bytes it cannot read.
        if (e.name.contains(QChar(replacement))) e.rawName = name.toByteArray();
        if (e.address.contains(QChar(replacement))) e.rawAddress = address.toByteArray();
        entries.append(std::move(e));
    }
    return entries;
}

QByteArray format(const QList<Entry>& entries) {
    const bool anyRaw = std::any_of(entries.begin(), entries.end(), [](const Entry& e) {
        return !e.rawName.isEmpty() || !e.rawAddress.isEmpty();
    });
    if (anyRaw) {
        QByteArray out;
        for (const Entry& e : entries) {
            appendField(out, e.name, e.rawName);
            out += ',';
            appendField(out, e.address, e.rawAddress);
            out += "\r\n";
        }
        return out;
    }
    qsizetype length = 0;
    for (const Entry& e : entries)
        length += e.name.size() + e.address.size() + 7;
    QString text;
    text.reserve(length);
    for (const Entry& e : entries) {
        text += u'"';
        text += e.name;
        text += u"\",\"";
        text += e.address;
        text += u"\"\r\n";
    }
    // One conversion for the whole book rather than one per entry.
    return cp932::encode(text);
}

QList<Entry> read(const QString& path) {
    const auto bytes = textfile::readBytes(path);
    return bytes ? parseBytes(*bytes) : QList<Entry>{};
}

bool write(const QString& path, const QList<Entry>& entries) {
    if (entries.isEmpty()) return true;
    return saveOrReport(path, format(entries));
}

} // namespace addressbook
