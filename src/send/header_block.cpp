// Reading the extra header block.
#include "send/header_block.h"

#include "platform/codepage.h"
#include "send/mail_address.h"

#include <QStringList>

// Decodes the whole block, then walks its lines and gives up at the first one it cannot accept, so
// a caller gets a fully checked HeaderBlock or nothing. Field names match in any case and values
// are trimmed. An empty block is not an error: it gives a HeaderBlock with every field empty.
std::optional<HeaderBlock> parseHeaderBlock(QByteArrayView cp932Block) {
    // Decoded first: the second byte of a double-byte name can be "@" or "\".
    const QString block = cp932::decode(cp932Block);
    HeaderBlock out;
    bool seenMailer = false, seenFrom = false, seenReplyTo = false;
    for (const QString& line : block.split(QStringLiteral("\r\n"))) {
        // A CR LF after the last line leaves an empty piece here.
        if (line.isEmpty()) continue;
        if (line.contains(u'\r') || line.contains(u'\n')) return std::nullopt;
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0) return std::nullopt;
        const QString name = line.left(colon).toLower();
        const QString value = line.mid(colon + 1).trimmed();
        const auto once = [](bool& seen) { return !std::exchange(seen, true); };
        if (name == u"x-mailer") {
            if (!once(seenMailer)) return std::nullopt;
            out.mailer = value;
        } else if (name == u"from") {
            if (!once(seenFrom)) return std::nullopt;
            const qsizetype open = value.lastIndexOf(u'<');
            if (open >= 0) {
                if (!value.endsWith(u'>')) return std::nullopt;
                out.fromName = value.left(open).trimmed();
                out.fromAddress = value.mid(open + 1, value.size() - open - 2);
            } else {
                out.fromAddress = value;
            }
            if (!mailaddr::isSendable(out.fromAddress)) return std::nullopt;
        } else if (name == u"reply-to") {
            if (!once(seenReplyTo)) return std::nullopt;
            if (!mailaddr::isSendable(value)) return std::nullopt;
            out.replyTo = value;
        } else {
            return std::nullopt;
        }
    }
    return out;
}
