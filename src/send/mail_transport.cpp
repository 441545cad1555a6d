// The mail-transport layer over libcurl.
#include "send/mail_transport.h"

#include "app/app_state.h"
#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/mail_address.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"

#include <QHash>
#include <cstdio>
#include <mutex>

namespace mailtransport {
namespace {

// Everything below is shared by the thread that sends and the one that may abandon the send.
std::mutex& stateMutex() {
    static std::mutex m;
    return m;
}
Setup& mutableSetup() {
    static Setup s;
    return s;
}
SendRecord& record() {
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

// Each character as code page 932 gives it back, where it has a form there: characters that
// share a form (U+2014 and U+2015 are both 0x815C) go out as they always have, whatever the input
// method typed. A character without a form goes out as typed.
QString asCodePage932GivesIt(const QString& text) {
    QString out;
    out.reserve(text.size());
    QHash<char32_t, QString> given;
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = QStringView(text).mid(i, length);
        i += length;
        if (character[0].unicode() < 0x80) {
            out += character;
            continue;
        }
        const char32_t code = length == 2 ? QChar::surrogateToUcs4(character[0], character[1])
                                          : character[0].unicode();
        auto it = given.constFind(code);
        if (it == given.cend()) {
            const QByteArray bytes = cp932::encode(character);
            it = given.insert(code, bytes == "?" ? character.toString() : cp932::decode(bytes));
        }
        out += *it;
    }
    return out;
}

struct Refusal {
    const char* why;
    QString reason;
};

// The reason a mail cannot go on the wire, or nothing; on success, fills in what it needs.
std::optional<Refusal> prepare(const OutgoingMail& mail, int tlsPort, smtp::Submission& submission,
                               mime::Message& message) {
    const QString badServer = QStringLiteral("SMTPサーバの指定を使えません");
    const QString badRecipient = QStringLiteral("送信先のメールアドレスを使えません");
    const QString badSender = QStringLiteral("あなたのメールアドレスを使えません");
    // The address checks refuse a NUL in an address or the server text; here, in the rest.
    for (const QString* text : {&mail.subject, &mail.body})
        if (text->contains(QChar(u'\0')))
            return Refusal{"subject or body holds a NUL",
                           QStringLiteral("件名か本文に使えない文字 (NUL) があります")};
    const auto target = mailaddr::parseServer(mail.server);
    if (!target) return Refusal{"server text not understood", badServer};
    const auto recipients = mailaddr::splitRecipients(mail.recipients);
    if (!recipients) return Refusal{"recipient address refused", badRecipient};
    // Blanks around the own address are dropped, as around the server text.
    const QString sender = mail.senderAddress.trimmed();
    if (!mailaddr::isSendable(sender)) return Refusal{"sender address refused", badSender};
    // The name goes into a header field of its own: a line break would start another one.
    if (mail.senderName.contains(u'\r') || mail.senderName.contains(u'\n') ||
        mail.senderName.contains(QChar(u'\0')))
        return Refusal{"sender name holds a line break", badSender};
    const QString domain = mailaddr::domainOf(sender);
    const auto url = mailaddr::submissionUrl(*target, domain, tlsPort);
    if (!url) return Refusal{"server or sender domain refused by the URL parser", badServer};

    const QDateTime now = QDateTime::currentDateTime();
    message.date = now;
    message.fromName = asCodePage932GivesIt(mail.senderName.trimmed());
    message.fromAddress = sender;
    message.replyTo = sender;
    message.to = *recipients;
    message.subject = asCodePage932GivesIt(mail.subject);
    message.body = asCodePage932GivesIt(mail.body);
    message.mailer = QStringLiteral("%1 ver%2.%3")
                         .arg(QString::fromLatin1(programTitle))
                         .arg(versionMajor)
                         .arg(versionMinor);
    message.messageId = mime::newMessageId(domain, now);

    submission.url = *url;
    submission.from = sender;
    submission.to = *recipients;
    if (mail.login && !mail.login->user.isEmpty()) {
        submission.user = mail.login->user.toUtf8();
        submission.password = mail.login->password.toUtf8();
    }
    return std::nullopt;
}

SendRecord submit(const OutgoingMail& mail) {
    SendRecord r;
    smtp::Submission submission;
    mime::Message message;
    int tlsPort;
    smtp::TimeLimits timeLimits;
    {
        const std::lock_guard lock(stateMutex());
        tlsPort = implicitTlsPort();
        timeLimits = limits();
        submission.certificateAuthorities = certificateAuthorities();
    }
    if (const auto refusal = prepare(mail, tlsPort, submission, message)) {
        r.refused = true;
        r.error = refusal->why;
        r.outcome.reason = refusal->reason;
        return r;
    }
    submission.message = mime::compose(message);

    std::unique_lock lock(stateMutex());
    if (abandoned()) {
        submission.password.fill('\0');
        r.failure = smtp::Failure::Abandoned;
        r.curlCode = CURLE_ABORTED_BY_CALLBACK;
        r.outcome.reason = failureReason(r.failure, 0);
        return r;
    }
    smtp::Transfer transfer(std::move(submission), timeLimits);
    current() = &transfer;
    lock.unlock();
    const smtp::Outcome outcome = transfer.wait();
    lock.lock();
    current() = nullptr;
    lock.unlock();

    r.curlCode = outcome.curlCode;
    r.outcome.replyCode = outcome.replyCode;
    r.outcome.replyText = QString::fromStdString(outcome.replyText);
    if (outcome.curlCode == CURLE_OK) {
        r.outcome.accepted = true;
        return r;
    }
    r.failure = outcome.failure;
    r.outcome.reason = failureReason(outcome.failure, outcome.replyCode);
    r.error = outcome.error;
    if (!outcome.replyText.empty()) r.error += " (" + outcome.replyText + ")";
    std::fprintf(stderr, "korinto: 送信できませんでした: %s: %s\n",
                 r.outcome.reason.toUtf8().constData(), r.error.c_str());
    return r;
}

} // namespace

const Setup& setup() {
    return mutableSetup();
}

SendRecord lastSend() {
    const std::lock_guard lock(stateMutex());
    return record();
}

void setTimeLimits(const smtp::TimeLimits& l) {
    const std::lock_guard lock(stateMutex());
    limits() = l;
}

void setCertificateAuthorities(const std::string& caFile) {
    const std::lock_guard lock(stateMutex());
    certificateAuthorities() = caFile;
}

void setImplicitTlsPort(int port) {
    const std::lock_guard lock(stateMutex());
    implicitTlsPort() = port;
}

SendInProgress::SendInProgress() {
    const std::lock_guard lock(stateMutex());
    if (sendsInProgress()++ == 0) abandoned() = false;
}

SendInProgress::~SendInProgress() {
    const std::lock_guard lock(stateMutex());
    if (--sendsInProgress() == 0) abandoned() = false;
}

void abandonSend() {
    const std::lock_guard lock(stateMutex());
    if (sendsInProgress() > 0 || current()) abandoned() = true;
    if (current()) current()->abandon();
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

SendOutcome send(const OutgoingMail& mail) {
    const SendInProgress inProgress;
    {
        const std::lock_guard lock(stateMutex());
        ++record().calls;
    }
    SendRecord r = submit(mail);
    r.mail = mail;
    if (r.mail.login) r.mail.login->password.fill(u'\0');
    const std::lock_guard lock(stateMutex());
    r.calls = record().calls;
    record() = r;
    return r.outcome;
}

} // namespace mailtransport
