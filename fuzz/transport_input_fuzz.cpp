// Fuzzes what the transport reads from outside: the recipient list and the server text. Whatever
// they accept must be safe to put on the wire.
#include "platform/codepage.h"
#include "send/mail_address.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool hasLineBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n');
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = cp932::decode(bytes);
    if (const auto recipients = mailaddr::splitRecipients(text)) {
        for (const QString& r : *recipients) {
            if (!mailaddr::isSendable(r) || r.contains(u' ') || hasLineBreak(r) ||
                r.count(u'@') != 1)
                std::abort();
        }
    }
    if (const auto server = mailaddr::parseServer(text)) {
        if (server->host.isEmpty() || server->port < 1 || server->port > 65535) std::abort();
        if (hasLineBreak(server->host)) std::abort();
        (void)mailaddr::submissionUrl(*server, QStringLiteral("example.jp"));
    }
    return 0;
}
