// The mail-transport layer over libcurl.
#include "send/mail_transport.h"

#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/header_block.h"
#include "send/mail_address.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"

namespace mailtransport {
namespace {
Setup& mutableSetup() {
    static Setup s;
    return s;
}
SendRecord& mutableRecord() {
    static SendRecord r;
    return r;
}
smtp::TimeLimits& limits() {
    static smtp::TimeLimits l;
    return l;
}

std::optional<QByteArray> copy(const char* s) {
    return s ? std::optional<QByteArray>(QByteArray(s)) : std::nullopt;
}

bool emptyOrNull(const char* s) {
    return !s || !*s;
}

std::int32_t refuse(const char* why) {
    mutableRecord().error = why;
    return resultRefused;
}

std::int32_t submit(const char* server, const char* to, const char* cc, const char* bcc,
                    const char* from, const char* subject, const char* body, const char* header,
                    const char* attachment) {
    if (!server || !to || !from) return refuse("server, recipient or sender missing");
    if (!emptyOrNull(cc) || !emptyOrNull(bcc) || !emptyOrNull(attachment))
        return refuse("cc, bcc and attachments are not supported");
    const auto target = mailaddr::parseServer(cp932::decode(server));
    if (!target) return refuse("server text not understood");
    const auto recipients = mailaddr::splitRecipients(cp932::decode(to));
    if (!recipients) return refuse("recipient address refused");
    const QString sender = cp932::decode(from);
    if (!mailaddr::isSendable(sender)) return refuse("sender address refused");
    const auto block = parseHeaderBlock(header ? QByteArrayView(header) : QByteArrayView());
    if (!block) return refuse("header block refused");
    const QString domain = mailaddr::domainOf(sender);
    const auto url = mailaddr::submissionUrl(*target, domain);
    if (!url) return refuse("server or sender domain refused by the URL parser");

    const QDateTime now = QDateTime::currentDateTime();
    mime::Message m;
    m.date = now;
    m.fromName = block->fromName;
    m.fromAddress = block->fromAddress.isEmpty() ? sender : block->fromAddress;
    m.replyTo = block->replyTo;
    m.to = *recipients;
    m.subject = cp932::decode(subject ? QByteArrayView(subject) : QByteArrayView());
    m.body = cp932::decode(body ? QByteArrayView(body) : QByteArrayView());
    m.mailer = block->mailer;
    m.messageId = mime::newMessageId(domain, now);

    const smtp::Outcome outcome =
        smtp::submit({*url, sender, *recipients, mime::compose(m)}, limits());
    if (outcome.curlCode == CURLE_OK) return 0;
    mutableRecord().error = outcome.error;
    return resultTransportFailed - outcome.curlCode;
}

} // namespace

const Setup& setup() {
    return mutableSetup();
}
const SendRecord& lastSend() {
    return mutableRecord();
}

void setTimeLimits(long connectMilliseconds, long replySeconds) {
    limits() = {connectMilliseconds, replySeconds};
}

std::int32_t initialize() {
    Setup& s = mutableSetup();
    ++s.initializeCalls;
    // libcurl loads and initialises beside the event loop; the first send waits for it.
    if (!s.initialized) curllib::loadInBackground();
    s.initialized = true;
    return 0;
}

std::int32_t setParameter(std::int32_t a, std::int32_t b, std::int32_t c) {
    Setup& s = mutableSetup();
    ++s.parameterCalls;
    s.parameters[0] = a;
    s.parameters[1] = b;
    s.parameters[2] = c;
    return 0;
}

std::int32_t send(const char* server, const char* to, const char* cc, const char* bcc,
                  const char* from, const char* subject, const char* body, const char* header,
                  const char* attachment, std::int32_t flag) {
    SendRecord& r = mutableRecord();
    const int calls = r.calls + 1;
    r = {};
    r.calls = calls;
    const char* args[9] = {server, to, cc, bcc, from, subject, body, header, attachment};
    for (int i = 0; i < 9; ++i)
        r.args[i] = copy(args[i]);
    r.flag = flag;
    r.result = submit(server, to, cc, bcc, from, subject, body, header, attachment);
    return r.result;
}

} // namespace mailtransport
