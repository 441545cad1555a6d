// Fuzzes restoring the body from its file: any bytes restore, and a restored body written back
// and read again is the same body.
#include "app/body_file.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString body = restoreBody(textfile::splitLines(decodeBody(bytes)));
    const QByteArray written = bodyFileContent(body);
    const QString again = restoreBody(textfile::splitLines(decodeBody(written)));
    // Decoding replaces what does not decode, so compare after one write.
    if (bodyFileContent(again) != written) std::abort();
    return 0;
}
