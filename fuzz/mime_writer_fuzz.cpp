// Fuzzes the MIME writer with any subject, name and body: the message it composes keeps to the
// wire's rules (CR LF line ends only, no line over 998 octets, header lines within 76).
#include "platform/codepage.h"
#include "send/mime_message.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = cp932::decode(bytes);
    const qsizetype third = text.size() / 3;
    mime::Message m;
    m.date = QDateTime::fromSecsSinceEpoch(1798000000);
    m.fromName = text.left(third).remove(u'\r').remove(u'\n');
    m.fromAddress = QStringLiteral("me@example.jp");
    m.to = {QStringLiteral("to@example.jp")};
    m.subject = text.mid(third, third).remove(u'\r').remove(u'\n');
    m.body = text.mid(2 * third);
    m.mailer = QStringLiteral("Korinto ver3.1");
    m.messageId = QStringLiteral("1@example.jp");
    const QByteArray out = mime::compose(m);
    const qsizetype headerEnd = out.indexOf("\r\n\r\n");
    if (headerEnd < 0) std::abort();
    qsizetype start = 0;
    while (start < out.size()) {
        const qsizetype end = out.indexOf("\r\n", start);
        if (end < 0) std::abort(); // every line ends with CR LF
        const QByteArrayView line(out.constData() + start, end - start);
        if (line.contains('\r') || line.contains('\n')) std::abort();
        if (line.size() > 998) std::abort();
        if (start < headerEnd && line.size() > 76) std::abort();
        start = end + 2;
    }
    return 0;
}
