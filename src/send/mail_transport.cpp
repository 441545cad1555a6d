// The mail-transport layer over libcurl.
#include "send/mail_transport.h"

#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/header_block.h"
#include "send/mail_address.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"

#include <cstdio>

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
std::string& certificateAuthorities() {
    static std::string file;
    return file;
}
int& implicitTlsPort() {
    static int port = 465;
    return port;
}
// The transfer in progress, and the sends in progress; touched from the thread that sends only.
smtp::Transfer*& current() {
    static smtp::Transfer* transfer = nullptr;
    return transfer;
}
int& sendsInProgress() {
    static int count = 0;
    return count;
}
bool& abandoned() {
    static bool flag = false;
    return flag;
}

std::optional<QByteArray> copy(const char* s) {
    return s ? std::optional<QByteArray>(QByteArray(s)) : std::nullopt;
}

bool emptyOrNull(const char* s) {
    return !s || !*s;
}

std::int32_t refuse(const char* why, const QString& reason) {
    mutableRecord().error = why;
    mutableRecord().reason = reason;
    return resultRefused;
}

std::int32_t submit(const char* server, const char* to, const char* cc, const char* bcc,
                    const char* from, const char* subject, const char* body, const char* header,
                    const char* attachment, const SendOptions& options) {
    const QString badServer = QStringLiteral("SMTPサーバの指定を使えません");
    const QString badRecipient = QStringLiteral("送信先のメールアドレスを使えません");
    const QString badSender = QStringLiteral("あなたのメールアドレスを使えません");
    if (!server || !to || !from)
        return refuse("server, recipient or sender missing",
                      QStringLiteral("メールの設定が足りません"));
    if (!emptyOrNull(cc) || !emptyOrNull(bcc) || !emptyOrNull(attachment))
        return refuse("cc, bcc and attachments are not supported",
                      QStringLiteral("添付ファイルなどは送れません"));
    const auto target = mailaddr::parseServer(cp932::decode(server));
    if (!target) return refuse("server text not understood", badServer);
    const auto recipients = mailaddr::splitRecipients(cp932::decode(to));
    if (!recipients) return refuse("recipient address refused", badRecipient);
    // Blanks around the own address are dropped, as around the server text.
    const QString sender = cp932::decode(from).trimmed();
    if (!mailaddr::isSendable(sender)) return refuse("sender address refused", badSender);
    const auto block = parseHeaderBlock(header ? QByteArrayView(header) : QByteArrayView());
    if (!block) return refuse("header block refused", badSender);
    const QString domain = mailaddr::domainOf(sender);
    const auto url = mailaddr::submissionUrl(*target, domain, implicitTlsPort());
    if (!url) return refuse("server or sender domain refused by the URL parser", badServer);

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

    smtp::Submission submission{*url, sender, *recipients, mime::compose(m), {}, {}, {}};
    submission.certificateAuthorities = certificateAuthorities();
    if (options.login && !options.login->user.isEmpty()) {
        submission.user = options.login->user;
        submission.password = options.login->password;
    }
    if (abandoned()) {
        SendRecord& r = mutableRecord();
        r.failure = smtp::Failure::Abandoned;
        r.reason = failureReason(r.failure, 0);
        return resultTransportFailed - CURLE_ABORTED_BY_CALLBACK;
    }
    smtp::Transfer transfer(std::move(submission), limits());
    current() = &transfer;
    const smtp::Outcome outcome = transfer.wait(options.whileWaiting);
    current() = nullptr;
    if (outcome.curlCode == CURLE_OK) return 0;
    SendRecord& r = mutableRecord();
    r.failure = outcome.failure;
    r.reason = failureReason(outcome.failure, outcome.replyCode);
    r.error = outcome.error;
    if (!outcome.replyText.empty()) r.error += " (" + outcome.replyText + ")";
    std::fprintf(stderr, "korinto: 送信できませんでした: %s: %s\n", r.reason.toUtf8().constData(),
                 r.error.c_str());
    return resultTransportFailed - qMax(outcome.curlCode, 1);
}

} // namespace

const Setup& setup() {
    return mutableSetup();
}
const SendRecord& lastSend() {
    return mutableRecord();
}

void setTimeLimits(const smtp::TimeLimits& l) {
    limits() = l;
}

void setCertificateAuthorities(const std::string& caFile) {
    certificateAuthorities() = caFile;
}

void setImplicitTlsPort(int port) {
    implicitTlsPort() = port;
}

SendInProgress::SendInProgress() {
    if (sendsInProgress()++ == 0) abandoned() = false;
}

SendInProgress::~SendInProgress() {
    if (--sendsInProgress() == 0) abandoned() = false;
}

void abandonSend() {
    if (sendsInProgress() > 0 || current()) abandoned() = true;
    if (current()) current()->abandon();
}

bool sending() {
    return sendsInProgress() > 0 || current() != nullptr;
}

bool sendAbandoned() {
    return abandoned();
}

QString failureReason(smtp::Failure failure, int replyCode) {
    using smtp::Failure;
    const auto withCode = [replyCode](const QString& text) {
        return replyCode > 0 ? QStringLiteral("%1 (%2)").arg(text).arg(replyCode) : text;
    };
    switch (failure) {
    case Failure::None:
        return QString();
    case Failure::Connect:
        return QStringLiteral("サーバーに接続できません");
    case Failure::NoReply:
        return QStringLiteral("サーバーが応答しません");
    case Failure::Certificate:
        return QStringLiteral("証明書を確認できません");
    case Failure::Tls:
        return QStringLiteral("暗号化した接続ができません");
    case Failure::TlsNotOffered:
        return QStringLiteral("サーバーが暗号化 (STARTTLS) に対応していません");
    case Failure::StartTlsRefused:
        return withCode(QStringLiteral("サーバーが暗号化 (STARTTLS) を断りました"));
    case Failure::Login:
        return withCode(QStringLiteral("認証に失敗しました"));
    case Failure::Refused:
        return withCode(QStringLiteral("サーバーが受け付けませんでした"));
    case Failure::Dropped:
        return QStringLiteral("サーバーとの接続が切れました");
    case Failure::Abandoned:
        return QStringLiteral("送信を中止しました");
    case Failure::Other:
        break;
    }
    return withCode(QStringLiteral("送信中にエラーが起きました"));
}

std::int32_t initialize() {
    Setup& s = mutableSetup();
    ++s.initializeCalls;
    // libcurl loads and initialises beside the event loop once the first frame is on the
    // screen; the first send waits for it.
    if (!s.initialized) curllib::loadAfterFirstFrame();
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
                  const char* attachment, std::int32_t flag, const SendOptions& options) {
    const SendInProgress inProgress;
    SendRecord& r = mutableRecord();
    const int calls = r.calls + 1;
    r = {};
    r.calls = calls;
    const char* args[9] = {server, to, cc, bcc, from, subject, body, header, attachment};
    for (int i = 0; i < 9; ++i)
        r.args[i] = copy(args[i]);
    r.flag = flag;
    r.result = submit(server, to, cc, bcc, from, subject, body, header, attachment, options);
    return r.result;
}

} // namespace mailtransport
