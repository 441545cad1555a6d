// The mail-transport layer: the three operations the program submits mail through.
#pragma once

#include <cstdint>

// Prepares the network layer once; later calls do nothing. Returns 0.
std::int32_t NMailInitializeWinSock();

// Records three transport parameters. Returns 0.
std::int32_t NMailSetParameter(std::int32_t a, std::int32_t b, std::int32_t c);

// Submits one message over SMTP. The strings are code page 932; cc, bcc and attachment are
// unused and null. Negative when the message was not accepted by the server.
std::int32_t NMailSmtpSendMail(const char* server, const char* to, const char* cc, const char* bcc,
                               const char* from, const char* subject, const char* body,
                               const char* header, const char* attachment, std::int32_t flag);

namespace nmail {
// What the start-up calls left behind, for the send and for tests.
struct Setup {
    bool initialized = false;
    int initializeCalls = 0;
    int parameterCalls = 0;
    std::int32_t parameters[3] = {0, 0, 0};
};
const Setup& setup();
} // namespace nmail
