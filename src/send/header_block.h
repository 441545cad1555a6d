// The extra header block handed to the transport: its lines taken apart and checked.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

struct HeaderBlock {
    QString mailer;      // X-Mailer
    QString fromName;    // display name of From, blanks around it dropped
    QString fromAddress; // empty when the block has no From line
    QString replyTo;     // empty when the block has no Reply-To line
};

// Decodes the code page 932 block, then reads its "Name: value" lines (CR LF between them).
// Nothing when a line is not one of X-Mailer, From and Reply-To, comes twice, carries a lone CR
// or LF, or names an address that is not sendable.
std::optional<HeaderBlock> parseHeaderBlock(QByteArrayView cp932Block);
