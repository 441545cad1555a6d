// One SMTP submission over libcurl: envelope, prepared message bytes, time limits.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <string>

namespace smtp {

struct TimeLimits {
    long connectMilliseconds = 15000;
    long replySeconds = 60; // for any one server reply, and for a stalled upload
};

struct Submission {
    std::string url; // from mailaddr::submissionUrl
    QString from;
    QStringList to;
    QByteArray message; // CR LF lines; libcurl dot-stuffs them
};

struct Outcome {
    int curlCode = 0; // CURLE_OK when the server accepted the message after DATA
    std::string error;
};

// Blocks until the server has accepted or refused the message, or a limit ran out. STARTTLS is
// used whenever the server offers it, with the certificate checked.
Outcome submit(const Submission& submission, const TimeLimits& limits);

} // namespace smtp
