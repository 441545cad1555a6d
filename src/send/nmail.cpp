// The mail-transport layer over libcurl.
#include "send/nmail.h"

#include <curl/curl.h>

namespace nmail {
namespace {
// Keeps one process-wide record of the start-up calls, created on first use. The two start-up
// functions below write to it, and other code reads it through a const reference.
Setup& mutableSetup() {
    static Setup s;
    return s;
}
} // namespace
const Setup& setup() { return mutableSetup(); }
} // namespace nmail

std::int32_t NMailInitializeWinSock() {
    nmail::Setup& s = nmail::mutableSetup();
    ++s.initializeCalls;
    // Set only on success, so a failed curl_global_init is tried again at the next call.
    if (!s.initialized) s.initialized = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return 0;
}

std::int32_t NMailSetParameter(std::int32_t a, std::int32_t b, std::int32_t c) {
    nmail::Setup& s = nmail::mutableSetup();
    ++s.parameterCalls;
    s.parameters[0] = a;
    s.parameters[1] = b;
    s.parameters[2] = c;
    return 0;
}

std::int32_t NMailSmtpSendMail(const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, const char*, const char*, std::int32_t) {
    return -1; // no transport yet
}
