// The mail-transport layer: libcurl set up once a send needs it, then one mail submitted at a
// time.
#pragma once

#include "app/outgoing_mail.h"
#include "send/smtp_transfer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

namespace mailtransport {

// Starts getting the network layer ready for a send about to be made, beside the event loop; later
// calls do nothing. A send that comes first gets it ready itself. Returns 0.
std::int32_t initialize();

// Why a mail could not go on the wire at all.
enum class Unsendable {
    None,
    Server,    // the server text
    Recipient, // a recipient's address
    Sender,    // the own address, or a line break in the name
    Nul,       // a NUL in the subject or the body
    Login,     // a login was kept, but the secret store did not give it in time
};

// What came of a send: everything the lines shown for it are made from.
struct SendOutcome {
    bool accepted = false; // the server accepted the message after DATA
    Unsendable unsendable = Unsendable::None;
    smtp::Failure failure = smtp::Failure::None;
    smtp::Step step = smtp::Step::Greeting; // where the server's last reply came
    int replyCode = 0;                      // the server's last reply code, 0 when there was none
    QString enhancedStatus;                 // as "5.7.1" when the reply began with one
    QString replyText;                      // the server's last reply, every line, joined by LF
    QString refusedRecipient; // the address a refused RCPT TO named; empty at other steps
    bool loginUsed = false;   // a user name went with the send
};

// The lines the send window shows under its failure text, the reason first; none after a
// success.
QStringList reasonLines(const SendOutcome& outcome);

// The enhanced status code ("4.2.0") a reply line starts with after its code, or nothing.
QString enhancedStatusOf(int replyCode, const QString& replyLine);

// Submits one mail over SMTP and returns when the server has answered; blocks the calling thread
// meanwhile, so the program calls it on a worker thread. Subject, body and name go out as typed:
// the MIME writer picks each field's charset. A mail whose addresses or server text cannot go on
// the wire, or whose name holds a line break, or any of whose fields holds a NUL, is refused
// before any connection.
SendOutcome send(const OutgoingMail& mail);

// A send in progress from before the call (the login looked up, the window prepared) until its
// end: abandonSend() meanwhile makes the call fail at once. Any thread.
class SendInProgress {
public:
    SendInProgress();
    ~SendInProgress();
    SendInProgress(const SendInProgress&) = delete;
    SendInProgress& operator=(const SendInProgress&) = delete;
};

// Ends the send in progress, if any, within a fraction of a second; it then counts as failed.
// Called before the transfer began, the send fails at once. Any thread.
void abandonSend();

// What the calls to initialize() left behind, for tests.
struct Setup {
    bool initialized = false; // libcurl is loading or loaded
    int initializeCalls = 0;
};
const Setup& setup();

// What the last send was given (its password wiped) and what came of it.
struct SendRecord {
    int calls = 0;
    OutgoingMail mail;
    SendOutcome outcome;
    bool refused = false; // refused before any connection
    smtp::Failure failure = smtp::Failure::None;
    int curlCode = 0;
    std::string error; // why it failed, in libcurl's and the server's words
};
SendRecord lastSend();

// Test seams: shorter limits, and a CA file to trust instead of the system's.
void setTimeLimits(const smtp::TimeLimits& limits);
void setCertificateAuthorities(const std::string& caFile);
void setImplicitTlsPort(int port);

} // namespace mailtransport
