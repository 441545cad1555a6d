// Fuzzes the code page 932 decoder: any bytes decode, and what decodes encodes to as many bytes
// as byteLength says.
#include "platform/codepage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = cp932::decode(bytes);
    const QByteArray again = cp932::encode(text);
    if (again.size() != cp932::byteLength(text)) std::abort();
    // Every input byte yields at least one character or is the trail of a pair.
    if (text.size() * 2 < bytes.size()) std::abort();
    return 0;
}
