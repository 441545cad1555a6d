// The mail-transport layer over libcurl.
#include "send/mail_transport.h"

#include "app/app_state.h"
#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/mail_address.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"

#include <QHash>
#include <QRegularExpression>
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
// The transfer submit is waiting on, or null. It lives on submit's stack, so the pointer may be
// used only while stateMutex is held.
smtp::Transfer*& current() {
    static smtp::Transfer* transfer = nullptr;
    return transfer;
}
// How many SendInProgress objects exist; abandoned() is cleared as this leaves zero and as it
// returns to it.
int& sendsInProgress() {
    static int count = 0;
    return count;
}
// Remembers an abandonment that arrives before there is a transfer to stop; submit reads it just
// before starting one.
bool& abandoned() {
    static bool flag = false;
    return flag;
}

// A server's reply, whole, on one line that cannot steer a terminal: its lines joined by " / ",
// every other control byte written as \xNN.
std::string oneLineForTheTerminal(const std::string& reply) {
    std::string out;
    out.reserve(reply.size());
    // Unsigned, so that bytes from 0x80 up are not taken for negative control values; UTF-8 text
    // passes unchanged.
    for (const unsigned char c : reply) {
        if (c == '\n') {
            out += " / ";
        } else if (c < 0x20 || c == 0x7f) {
            // Backslash, "x", two hex digits and the closing NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += char(c);
        }
    }
    return out;
}

// What a reply line says after its code, as a line of its own: no control or format character,
// at most a window's width.
QString serverWords(const QString& replyLine) {
    constexpr qsizetype widest = 60;
    QString words;
    // The first four characters are the three-digit code and the separator after it.
    for (const QChar c : replyLine.mid(4)) {
        if (c == u'\t')
            words += u' ';
        else if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format)
            words += c;
    }
    words = words.trimmed();
    if (words.size() > widest) {
        // One place is kept for the ellipsis: 59 characters and "…" make 60. If the cut would fall
        // inside a surrogate pair, the whole pair is dropped.
        qsizetype cut = widest - 1;
        if (words[cut - 1].isHighSurrogate()) --cut;
        words = words.left(cut) + u'…';
    }
    return words;
}

// Whether a refusal of the envelope, sent without a login, is the kind a login would lift.
bool loginWouldHelp(const SendOutcome& o) {
    // With a login already used, advice to turn it on would be no help, and refusals at other
    // steps are not about the envelope.
    if (o.loginUsed || o.failure != smtp::Failure::Refused) return false;
    if (o.step != smtp::Step::Sender && o.step != smtp::Step::Recipient) return false;
    // 530 is SMTP's reply for "authentication required", and 5.7.x is the status class for
    // security and policy. Either is enough without looking at the words.
    if (o.replyCode == 530 || o.enhancedStatus.startsWith(QStringLiteral("5.7."))) return true;
    const bool deniedInWords =
        o.replyText.contains(QStringLiteral("relay"), Qt::CaseInsensitive) ||
        o.replyText.contains(QStringLiteral("access denied"), Qt::CaseInsensitive);
    // The words count only with a code that servers use for such denials: "550 relay not
    // permitted" passes, "552 relay not permitted" does not.
    return deniedInWords && (o.replyCode == 454 || o.replyCode == 550 || o.replyCode == 554);
}

// The first line for a failure, with the server's reply code where there is one.
QString failureLine(const SendOutcome& o) {
    using smtp::Failure;
    // Adds the code in brackets, as in "認証に失敗しました (535)"; with no reply code the text stands
    // alone.
    const auto withCode = [&o](const QString& text) {
        return o.replyCode > 0 ? QStringLiteral("%1 (%2)").arg(text).arg(o.replyCode) : text;
    };
    // SMTP's 4xx replies mean a refusal that may pass, 5xx one that will not.
    const bool temporary = o.replyCode >= 400 && o.replyCode < 500;
    switch (o.failure) {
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
        // submit fills this in only for a refusal at the recipient step; other refusals get the
        // general wording below.
        if (!o.refusedRecipient.isEmpty())
            return withCode(temporary
                                ? QStringLiteral("サーバーが %1 を一時的に受け付けませんでした")
                                      .arg(o.refusedRecipient)
                                : QStringLiteral("サーバーが %1 を受け付けませんでした")
                                      .arg(o.refusedRecipient));
        return withCode(temporary ? QStringLiteral("サーバーが一時的に受け付けませんでした")
                                  : QStringLiteral("サーバーが受け付けませんでした"));
    case Failure::Dropped:
        return QStringLiteral("サーバーとの接続が切れました");
    case Failure::Abandoned:
        return QStringLiteral("送信を中止しました");
    case Failure::Other:
        // Leaves the switch for the general message after it.
        break;
    }
    return withCode(QStringLiteral("送信中にエラーが起きました"));
}

// Each character as code page 932 gives it back, where it has a form there: characters that
// share a form (U+2014 and U+2015 are both 0x815C) go out as they always have, whatever the input
// method typed. A character without a form goes out as typed.
QString asCodePage932GivesIt(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Holds the round trip of each character already met, so a long body converts each distinct
    // character once.
    QHash<char32_t, QString> given;
    for (qsizetype i = 0; i < text.size();) {
        // A well-formed surrogate pair is taken as one character; a lone surrogate is handled on
        // its own.
        const qsizetype length =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        const QStringView character = QStringView(text).mid(i, length);
        i += length;
        // ASCII skips the round trip. That also keeps a real question mark away from the "?" test
        // below, where "?" means the character has no form.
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

// Why a mail was refused before any connection: why goes into the record's error text, cause
// selects the line reasonLines shows the user.
struct Refusal {
    const char* why;
    Unsendable cause;
};

// The reason a mail cannot go on the wire, or nothing; on success, fills in what it needs.
std::optional<Refusal> prepare(const OutgoingMail& mail, int tlsPort, smtp::Submission& submission,
                               mime::Message& message) {
    // The address checks refuse a NUL in an address or the server text; here, in the rest.
    for (const QString* text : {&mail.subject, &mail.body})
        if (text->contains(QChar(u'\0')))
            return Refusal{"subject or body holds a NUL", Unsendable::Nul};
    // The checks run in a fixed order and the first failure is the one reported, so a mail with
    // both a bad server and a bad recipient is reported for its server.
    const auto target = mailaddr::parseServer(mail.server);
    if (!target) return Refusal{"server text not understood", Unsendable::Server};
    const auto recipients = mailaddr::splitRecipients(mail.recipients);
    if (!recipients) return Refusal{"recipient address refused", Unsendable::Recipient};
    // Blanks around the own address are dropped, as around the server text.
    const QString sender = mail.senderAddress.trimmed();
    if (!mailaddr::isSendable(sender)) return Refusal{"sender address refused", Unsendable::Sender};
    // The name goes into a header field of its own: a line break would start another one.
    if (mail.senderName.contains(u'\r') || mail.senderName.contains(u'\n') ||
        mail.senderName.contains(QChar(u'\0')))
        return Refusal{"sender name holds a line break", Unsendable::Sender};
    const QString domain = mailaddr::domainOf(sender);
    const auto url = mailaddr::submissionUrl(*target, domain, tlsPort);
    if (!url)
        return Refusal{"server or sender domain refused by the URL parser", Unsendable::Server};

    // One reading of the clock serves both the Date field and the message id.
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
    // A login with an empty user name counts as none: user stays empty, which submit reads as "no
    // login used".
    if (mail.login && !mail.login->user.isEmpty()) {
        submission.user = mail.login->user.toUtf8();
        submission.password = mail.login->password.toUtf8();
    }
    return std::nullopt;
}

// Checks and composes the mail, runs the transfer and turns its outcome into a record. It blocks
// until the transfer ends, so it belongs on a thread that can wait. Every way out returns a
// record; the caller adds the mail and the call count.
SendRecord submit(const OutgoingMail& mail) {
    SendRecord r;
    smtp::Submission submission;
    mime::Message message;
    int tlsPort;
    smtp::TimeLimits timeLimits;
    {
        // The settings are copied together under the lock, so a setter called later affects the
        // next send and not this one.
        const std::lock_guard lock(stateMutex());
        tlsPort = implicitTlsPort();
        timeLimits = limits();
        submission.certificateAuthorities = certificateAuthorities();
    }
    if (const auto refusal = prepare(mail, tlsPort, submission, message)) {
        r.refused = true;
        r.error = refusal->why;
        r.outcome.unsendable = refusal->cause;
        return r;
    }
    submission.message = mime::compose(message);
    r.outcome.loginUsed = !submission.user.isEmpty();

    // The lock is held from this check until current() is set. An abandonSend before it is seen in
    // the flag, and one after it finds the transfer; with a gap between the two steps, an
    // abandonment could be missed by both.
    std::unique_lock lock(stateMutex());
    if (abandoned()) {
        // No transfer will take this submission over, so its password bytes are overwritten here.
        submission.password.fill('\0');
        r.failure = r.outcome.failure = smtp::Failure::Abandoned;
        r.curlCode = CURLE_ABORTED_BY_CALLBACK;
        return r;
    }
    smtp::Transfer transfer(std::move(submission), timeLimits);
    current() = &transfer;
    // Must be released before waiting: abandonSend needs the same mutex to reach the transfer.
    lock.unlock();
    const smtp::Outcome outcome = transfer.wait();
    lock.lock();
    // Cleared under the lock before transfer goes out of scope, so abandonSend cannot reach a
    // destroyed object.
    current() = nullptr;
    lock.unlock();

    r.curlCode = outcome.curlCode;
    r.outcome.step = outcome.step;
    r.outcome.replyCode = outcome.replyCode;
    r.outcome.replyText = QString::fromStdString(outcome.replyText);
    // Only the first line of a reply with several lines is searched for the status.
    r.outcome.enhancedStatus =
        enhancedStatusOf(outcome.replyCode, r.outcome.replyText.section(u'\n', 0, 0));
    if (outcome.curlCode == CURLE_OK) {
        r.outcome.accepted = true;
        return r;
    }
    r.failure = r.outcome.failure = outcome.failure;
    if (outcome.failure == smtp::Failure::Refused && outcome.step == smtp::Step::Recipient)
        r.outcome.refusedRecipient = QString::fromStdString(outcome.recipient);
    r.error = outcome.error;
    if (!outcome.replyText.empty())
        r.error += " (" + oneLineForTheTerminal(outcome.replyText) + ")";
    // Written for failed transfers only; refused mails and sends abandoned before the transfer
    // began have returned above.
    std::fprintf(stderr, "korinto: 送信できませんでした: %s: %s\n",
                 reasonLines(r.outcome).value(0).toUtf8().constData(), r.error.c_str());
    return r;
}

} // namespace

const Setup& setup() {
    return mutableSetup();
}

// Returns a copy, so the caller can read it without the lock while another send replaces the
// record.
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

// Marks a stretch of work as one send. A caller can hold one around its own preparation: the one
// send makes then nests inside it, the count goes from 1 to 2, and an abandonment made during the
// preparation is kept. Only the outermost object clears the flag.
SendInProgress::SendInProgress() {
    const std::lock_guard lock(stateMutex());
    if (sendsInProgress()++ == 0) abandoned() = false;
}

SendInProgress::~SendInProgress() {
    const std::lock_guard lock(stateMutex());
    if (--sendsInProgress() == 0) abandoned() = false;
}

// Sets the flag for a send that has no transfer yet and stops the transfer if one is running. With
// neither, it does nothing, so a late call does not spoil the next send.
void abandonSend() {
    const std::lock_guard lock(stateMutex());
    if (sendsInProgress() > 0 || current()) abandoned() = true;
    if (current()) current()->abandon();
}

QString enhancedStatusOf(int replyCode, const QString& replyLine) {
    // The lookahead wants a blank or the end after the third number, so "5.7.1x" is not taken for
    // a status.
    static const QRegularExpression status(
        QStringLiteral("^[245]\\.[0-9]{1,3}\\.[0-9]{1,3}(?= |$)"));
    const QRegularExpressionMatch m = status.match(replyLine.mid(4));
    // The status class must agree with the reply code: "550 5.7.1 denied" gives "5.7.1" since 550
    // / 100 is 5, while "450 5.7.1 denied" gives an empty string.
    if (!m.hasMatch() || m.captured()[0].digitValue() != replyCode / 100) return QString();
    return m.captured();
}

// Builds the text for the user: one line for a mail refused before sending, otherwise the failure,
// then the server's own words and a hint where there are any. An accepted mail gives an empty
// list.
QStringList reasonLines(const SendOutcome& o) {
    switch (o.unsendable) {
    case Unsendable::None:
        break;
    case Unsendable::Server:
        return {QStringLiteral("SMTPサーバの指定を使えません")};
    case Unsendable::Recipient:
        return {QStringLiteral("送信先のメールアドレスを使えません")};
    case Unsendable::Sender:
        return {QStringLiteral("あなたのメールアドレスを使えません")};
    case Unsendable::Nul:
        return {QStringLiteral("件名か本文に使えない文字 (NUL) があります")};
    case Unsendable::Login:
        return {QStringLiteral("鍵の保管庫が応答しません")};
    }
    if (o.accepted || o.failure == smtp::Failure::None) return {};
    QStringList lines{failureLine(o)};
    using smtp::Failure;
    // For failures such as a dropped connection, a reply code may be present but is not the cause,
    // so neither the server's words nor a hint is shown.
    const bool answered = o.replyCode >= 400 &&
                          (o.failure == Failure::Refused || o.failure == Failure::Login ||
                           o.failure == Failure::StartTlsRefused || o.failure == Failure::Other);
    if (!answered) return lines;
    if (const QString words = serverWords(o.replyText.section(u'\n', 0, 0)); !words.isEmpty())
        lines << QStringLiteral("サーバーの応答: %1").arg(words);
    // The hint says what to change; sending the same again later would meet the same refusal.
    if (loginWouldHelp(o))
        lines << QStringLiteral("メールの設定で「SMTP認証を使う」をオンにしてください");
    else if (o.replyCode < 500)
        lines << QStringLiteral("しばらくしてから送り直してください");
    return lines;
}

// May be called repeatedly: each call is counted, but only the first starts the load. The result
// is always 0, since a failure to load shows up later, when submit asks for the URL.
std::int32_t initialize() {
    Setup& s = mutableSetup();
    ++s.initializeCalls;
    // libcurl loads while the send window comes up; the transfer waits for it if it must.
    if (!s.initialized) curllib::loadInBackground();
    s.initialized = true;
    return 0;
}

// Sends one mail and waits for the result, which is returned and also kept for lastSend. The
// record is replaced only at the end, so until then lastSend shows the previous send with the new
// call count.
SendOutcome send(const OutgoingMail& mail) {
    const SendInProgress inProgress;
    {
        const std::lock_guard lock(stateMutex());
        ++record().calls;
    }
    SendRecord r = submit(mail);
    r.mail = mail;
    // Blanks the password in the record's own copy; the caller's mail keeps its own.
    if (r.mail.login) r.mail.login->password.fill(u'\0');
    const std::lock_guard lock(stateMutex());
    // The whole record is replaced next, so the running count is carried over first. It is read
    // again here because another send may have raised it meanwhile.
    r.calls = record().calls;
    record() = r;
    return r.outcome;
}

} // namespace mailtransport
