// Fuzzes restoring the body from its file: any bytes restore, in one pass as by lines, and a
// restored body written back and read again is the same body.
#include "app/body_file.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString decoded = decodeBody(bytes);
    const QString body = restoreBody(textfile::splitLines(decoded));
    // Start-up restores in one pass, without the lines.
    if (restoreBody(QStringView(decoded)) != body) std::abort();
    const QByteArray written = bodyFileContent(body);
    const QString again = restoreBody(textfile::splitLines(decodeBody(written)));
    // Decoding replaces what does not decode, so compare after one write.
    if (bodyFileContent(again) != written) std::abort();
    return 0;
}
