// Fuzzes reading the address book: any bytes read, the byte scan agrees with the parse, and a
// book written back reads back as the same entries.
#include "addressbook/address_book_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<addressbook::Entry> entries = addressbook::parseBytes(bytes);
    const QList<addressbook::EntrySpans> spans = addressbook::scan(bytes);
    if (spans.size() != entries.size()) std::abort();
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const auto& s = spans[i];
        if (s.name.start < 0 || s.name.start + s.name.length > bytes.size()) std::abort();
        if (s.address.start < 0 || s.address.start + s.address.length > bytes.size()) std::abort();
        if (addressbook::decodeField(bytes.sliced(s.name.start, s.name.length)) != entries[i].name)
            std::abort();
    }
    // What was read and is kept as written comes back whole (entries holding a quote or a line
    // break cannot be stored; the dialogs refuse them).
    QList<addressbook::Entry> storable;
    for (const auto& e : entries) {
        if (e.name.isEmpty()) break;
        if (e.name.contains(u'"') || e.address.contains(u'"') || e.name.contains(u'\r') ||
            e.name.contains(u'\n') || e.address.contains(u'\r') || e.address.contains(u'\n'))
            break;
        storable.append(e);
    }
    const QByteArray written = addressbook::format(storable);
    if (addressbook::parseBytes(written) != storable) std::abort();
    return 0;
}
