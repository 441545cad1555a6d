// Fuzzes restoring the body from its file: any bytes restore, in one pass as by lines, and a
// restored body written back and read again is the same body.
#include "app/body_file.h"
#include "support/restored_by_lines.h"

#include <cstdint>
#include <cstdlib>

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
