// The mail-transport layer: the three operations the program submits mail through.
#pragma once

#include "send/smtp_transfer.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace mailtransport {

// Prepares the network layer once; later calls do nothing. Returns 0.
std::int32_t initialize();

// Records three transport parameters. Returns 0.
std::int32_t setParameter(std::int32_t a, std::int32_t b, std::int32_t c);

// A login for one send. The password lives only as long as the send needs it.
struct Login {
    QByteArray user;
    QByteArray password;
};

// What a send may be given besides the ten values.
struct SendOptions {
    const Login* login = nullptr; // with a login, TLS is required before anything else
    // Called every few tens of milliseconds while the transfer runs on its own thread.
    std::function<void()> whileWaiting;
};

// Submits one message over SMTP and returns when the server has answered. The strings are code
// page 932. server is "host", "host:port" or "[IPv6]:port"; to holds one or more addresses
// separated by ";"; header holds the X-Mailer, From and Reply-To lines, CR LF between them.
// cc, bcc and attachment are not supported: they must be null or empty. flag is not used.
// Zero when the server accepted the message after DATA, negative otherwise: resultRefused
// when the arguments were refused before any connection, resultTransportFailed minus the
// libcurl code when the dialogue failed.
std::int32_t send(const char* server, const char* to, const char* cc, const char* bcc,
                  const char* from, const char* subject, const char* body, const char* header,
                  const char* attachment, std::int32_t flag, const SendOptions& options = {});

// A send in progress from before the call (the login looked up, the window prepared) until its
// end; while one lives, sending() is true.
class SendInProgress {
public:
    SendInProgress();
    ~SendInProgress();
    SendInProgress(const SendInProgress&) = delete;
    SendInProgress& operator=(const SendInProgress&) = delete;
};

// Ends the send in progress, if any, within a fraction of a second; it then counts as failed.
// Called before the transfer began, the send fails at once.
void abandonSend();
// Whether a send is in progress, and whether it has been abandoned.
bool sending();
bool sendAbandoned();

constexpr std::int32_t resultRefused = -1;
constexpr std::int32_t resultTransportFailed = -100;

// What the start-up calls left behind, for the send and for tests.
struct Setup {
    bool initialized = false; // libcurl is loading or loaded
    int initializeCalls = 0;
    int parameterCalls = 0;
    std::int32_t parameters[3] = {0, 0, 0};
};
const Setup& setup();

// What the last send was given and what came of it (null arguments stay empty optionals).
struct SendRecord {
    int calls = 0;
    std::optional<QByteArray> args[9];
    std::int32_t flag = 0;
    std::int32_t result = 0;
    smtp::Failure failure = smtp::Failure::None;
    QString reason;    // why it failed, in a line for the user; empty after a success
    std::string error; // why it failed, in libcurl's and the server's words
};
const SendRecord& lastSend();

// The user's line for a failure, with the server's reply code where there is one.
QString failureReason(smtp::Failure failure, int replyCode);

// Test seams: shorter limits, and a CA file to trust instead of the system's.
void setTimeLimits(const smtp::TimeLimits& limits);
void setCertificateAuthorities(const std::string& caFile);
void setImplicitTlsPort(int port);

} // namespace mailtransport
