// Which addresses the transport will put on the wire, and the server text taken apart.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

namespace mailaddr {

// RFC 5321's limits on an address: octets before the "@" and after it.
inline constexpr int maxLocalPart = 64;
inline constexpr int maxDomain = 255;

// Whether an address keeps within those limits (it need not hold an "@" to be measured).
bool addressWithinLimits(QStringView address);

// Printable ASCII, exactly one "@" with text on both sides, and no blank, control character,
// "<" or ">": nothing that could end an SMTP command line or smuggle in a second one. Within
// RFC 5321's limits on length (addressWithinLimits).
bool isSendable(QStringView address);

// The recipients of a ";"-separated list, or nothing when any one of them is not sendable.
std::optional<QStringList> splitRecipients(const QString& list);

// The part after the "@".
QString domainOf(const QString& address);

struct Server {
    QString host; // without brackets, also for IPv6
    int port = 25;
    bool ipv6 = false;
};

// "host", "host:port" or "[IPv6]:port" (blanks around the text allowed); port 25 by default.
std::optional<Server> parseServer(const QString& text);

// The submission URL, built with libcurl's URL API: smtps on the implicit TLS port (465), smtp
// otherwise, with the EHLO name as its path. Nothing when libcurl refuses the host or the name.
std::optional<std::string> submissionUrl(const Server& server, const QString& ehloName,
                                         int implicitTlsPort = 465);

} // namespace mailaddr
