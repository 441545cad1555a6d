// The mail-transport layer: libcurl set up once, then one mail submitted at a time.
#pragma once

#include "app/outgoing_mail.h"
#include "send/smtp_transfer.h"

#include <QString>
#include <cstdint>
#include <string>

namespace mailtransport {

// Prepares the network layer once; later calls do nothing. Returns 0.
std::int32_t initialize();

// What came of a send.
struct SendOutcome {
    bool accepted = false; // the server accepted the message after DATA
    QString reason;        // why it failed, in a line for the user; empty after a success
    int replyCode = 0;     // the server's last reply code, 0 when there was none
    QString replyText;     // the server's last reply line
};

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

// What the start-up call left behind, for the send and for tests.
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

// The user's line for a failure, with the server's reply code where there is one.
QString failureReason(smtp::Failure failure, int replyCode);

// Test seams: shorter limits, and a CA file to trust instead of the system's.
void setTimeLimits(const smtp::TimeLimits& limits);
void setCertificateAuthorities(const std::string& caFile);
void setImplicitTlsPort(int port);

} // namespace mailtransport
