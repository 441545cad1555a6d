// Fuzzes restoring the body from its file: any bytes restore, in one pass as by lines, and a
// restored body written back and read again is the same body.
#include "app/body_file.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdlib>

namespace {
// The restore's rule, line by line: the file's lines without the leading empty ones, joined
// with CR LF.
QString restoredByLines(const QString& text) {
    const QStringList lines = textfile::splitLines(text);
    qsizetype first = 0;
    while (first < lines.size() && lines[first].isEmpty())
        ++first;
    return lines.mid(first).join(QLatin1String("\r\n"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = decodeBody(bytes);
    const QString body = restoreBody(decoded);
    if (restoredByLines(decoded) != body) std::abort();
    const QByteArray written = bodyFileContent(body);
    const QString again = restoreBody(decodeBody(written));
    // Decoding replaces what does not decode, so compare after one write.
    if (bodyFileContent(again) != written) std::abort();
    return 0;
}
