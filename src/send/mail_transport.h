// The mail-transport layer: the three operations the program submits mail through.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace mailtransport {

// Prepares the network layer once; later calls do nothing. Returns 0.
std::int32_t initialize();

// Records three transport parameters. Returns 0.
std::int32_t setParameter(std::int32_t a, std::int32_t b, std::int32_t c);

// Submits one message over SMTP and returns when the server has answered. The strings are code
// page 932. server is "host", "host:port" or "[IPv6]:port"; to holds one or more addresses
// separated by ";"; header holds the X-Mailer, From and Reply-To lines, CR LF between them.
// cc, bcc and attachment are not supported: they must be null or empty. flag is not used.
// Zero when the server accepted the message after DATA, negative otherwise: resultRefused
// when the arguments were refused before any connection, resultTransportFailed minus the
// libcurl code when the dialogue failed.
std::int32_t send(const char* server, const char* to, const char* cc, const char* bcc,
                  const char* from, const char* subject, const char* body, const char* header,
                  const char* attachment, std::int32_t flag);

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
    std::string error; // why it failed, for test messages
};
const SendRecord& lastSend();

// Test seam: shorter connect and reply limits (the defaults are 15 s and 60 s).
void setTimeLimits(long connectMilliseconds, long replySeconds);

} // namespace mailtransport
