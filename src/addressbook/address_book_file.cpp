// Reading and writing the address book file.
#include "addressbook/address_book_file.h"

#include "app/saving.h"
#include "platform/codepage.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace addressbook {
namespace {

constexpr char16_t replacement = 0xFFFD;

inline char16_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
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
    // Whether the last field ended its line (or the text), rather than at a comma.
    bool endedLine() const { return endedLine_; }

    View next() {
        while (!atEnd() && isBlank(at()))
            ++pos_;
        endedLine_ = true;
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
        endedLine_ = true;
        if (atEnd()) return;
        if (at() == u',') {
            endedLine_ = false;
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
    bool endedLine_ = true;
};

// The first of the three bytes from p on, or end. A book is mostly field bytes between its few
// separators, so the bytes are looked at sixteen at a time where the processor allows it.
const char* findAny(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    const __m128i vc = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)),
                                         _mm_cmpeq_epi8(v, vc));
        if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(unsigned(mask));
        p += 16;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c)
        ++p;
    return p;
}

} // namespace

// Every character the scanner looks for is below 0x40, where no second byte of a double-byte
// character lies, so the file's bytes can be read for fields exactly as its decoded text.
EntryScanner::EntryScanner(QByteArrayView bytes)
    : begin_(bytes.data())
    , pos_(bytes.data())
    , end_(bytes.data() + bytes.size()) {}

bool EntryScanner::next(EntrySpans& entry) {
    // A blank line, or a line whose name and address are both empty, holds no entry; the book
    // goes on after it.
    while (pos_ < end_) {
        entry.name = field();
        if (entry.name.length == 0 && endedLine_) continue;
        entry.address = field();
        if (entry.name.length == 0 && entry.address.length == 0) continue;
        return true;
    }
    return false;
}

FieldSpan EntryScanner::field() {
    while (pos_ < end_ && isBlank(uchar(*pos_)))
        ++pos_;
    endedLine_ = true;
    if (pos_ >= end_) return {};
    const char* start;
    const char* stop;
    if (*pos_ == '"') {
        // A quote never closed ends at its line end, so no value ever holds a line break.
        start = pos_ + 1;
        stop = findAny(start, end_, '"', '\r', '\n');
        pos_ = stop;
        if (pos_ < end_ && *pos_ == '"') ++pos_;
        // Text after the closing quote up to the separator is ignored.
        pos_ = findAny(pos_, end_, ',', '\r', '\n');
    } else {
        start = pos_;
        pos_ = findAny(pos_, end_, ',', '\r', '\n');
        stop = pos_;
        while (stop > start && isBlank(uchar(stop[-1])))
            --stop;
    }
    passSeparator();
    if (stop == start) return {};
    return {start - begin_, stop - start};
}

void EntryScanner::passSeparator() {
    endedLine_ = true;
    if (pos_ >= end_) return;
    endedLine_ = *pos_ != ',';
    if (*pos_ == '\r') {
        ++pos_;
        if (pos_ < end_ && *pos_ == '\n') ++pos_;
    } else {
        ++pos_; // a comma or a line feed
    }
}

namespace {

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
    QList<Entry> entries;
    FieldReader<QStringView> reader(text);
    while (!reader.atEnd()) {
        const QStringView name = reader.next();
        if (name.isEmpty() && reader.endedLine()) continue;
        const QStringView address = reader.next();
        if (name.isEmpty() && address.isEmpty()) continue;
        entries.append({name.toString(), address.toString()});
    }
    return entries;
}

QList<EntrySpans> scan(QByteArrayView bytes) {
    QList<EntrySpans> spans;
    EntryScanner scanner(bytes);
    EntrySpans entry;
    while (scanner.next(entry))
        spans.append(entry);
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
    const auto bytes = readKeptFile(path, maxFileSize);
    return bytes ? parseBytes(*bytes) : QList<Entry>{};
}

bool write(const QString& path, const QList<Entry>& entries) {
    if (entries.isEmpty()) return true;
    return saveOrReport(path, format(entries));
}

} // namespace addressbook
