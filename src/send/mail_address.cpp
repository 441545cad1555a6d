// Address checks and the server text.
#include "send/mail_address.h"

#include "send/curl_library.h"

#include <memory>

namespace mailaddr {

// Checks mail addresses, reads the server text and builds the URL a send connects to. Addresses
// pass or fail as they stand, with nothing trimmed or repaired, and one bad recipient fails its
// whole list. parseServer keeps an IPv6 host without its brackets and submissionUrl puts them
// back, so the ipv6 flag must travel with the host. Building the URL needs libcurl and so may wait
// for it to load.
bool addressWithinLimits(QStringView address) {
    const qsizetype at = address.lastIndexOf(u'@');
    // Without an "@" the whole text counts as the local part.
    if (at < 0) return address.size() <= maxLocalPart;
    return at <= maxLocalPart && address.size() - at - 1 <= maxDomain;
}

bool isSendable(QStringView address) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < address.size(); ++i) {
        const char16_t c = address[i].unicode();
        if (c <= 0x20 || c >= 0x7F || c == u'<' || c == u'>') return false;
        if (c == u'@') {
            if (at >= 0) return false;
            at = i;
        }
    }
    // Refuses "@b.jp" (at is 0), "a@" (at is the last index) and text without any "@" (at is still
    // -1).
    return at > 0 && at < address.size() - 1 && addressWithinLimits(address);
}

// Empty parts are kept by the split and are not sendable, so an empty list or a trailing ";" gives
// nothing.
std::optional<QStringList> splitRecipients(const QString& list) {
    const QStringList parts = list.split(u';');
    for (const QString& p : parts)
        if (!isSendable(p)) return std::nullopt;
    return parts;
}

QString domainOf(const QString& address) {
    return address.mid(address.lastIndexOf(u'@') + 1);
}

namespace {

std::optional<int> portNumber(QStringView digits) {
    // Five digits make at most 99999, so the sum below cannot overflow an int.
    if (digits.isEmpty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

// A host name (letters, digits, "-", "." and "_"; letters beyond ASCII for international names)
// or, between brackets, an IPv6 address. Nothing that a URL or a C string would read otherwise:
// no NUL, control, blank, "/", "@", "%" and the like.
bool validHost(const QString& host, bool ipv6) {
    if (host.isEmpty() || host.size() > 253) return false;
    for (QChar c : host) {
        const char16_t u = c.unicode();
        const bool asciiAlnum =
            (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
        if (ipv6) {
            if (!(asciiAlnum || u == u':' || u == u'.')) return false;
        } else if (!(asciiAlnum || u == u'-' || u == u'.' || u == u'_' ||
                     (u > 0x7F && c.isLetterOrNumber()))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<Server> parseServer(const QString& text) {
    const QString t = text.trimmed();
    Server s;
    QStringView rest;
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        // Catches a missing "]" (-1) and empty brackets, where close is 1.
        if (close < 2) return std::nullopt;
        s.host = t.mid(1, close - 1);
        s.ipv6 = true;
        rest = QStringView(t).mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(u':')) return std::nullopt;
    } else {
        // The first colon ends the host, so an IPv6 address without brackets fails: "::1" leaves
        // an empty host, "fe80::1" the port text ":1".
        const qsizetype colon = t.indexOf(u':');
        s.host = colon < 0 ? t : t.left(colon);
        rest = colon < 0 ? QStringView() : QStringView(t).mid(colon);
    }
    if (!validHost(s.host, s.ipv6)) return std::nullopt;
    if (!rest.isEmpty()) {
        // In both forms rest begins with its colon. A colon with nothing after it is refused, not
        // read as the default port.
        const auto port = portNumber(rest.mid(1));
        if (!port) return std::nullopt;
        s.port = *port;
    }
    return s;
}

std::optional<std::string> submissionUrl(const Server& server, const QString& ehloName,
                                         int implicitTlsPort) {
    const curllib::Api* api = curllib::get();
    if (!api) return std::nullopt;
    const std::unique_ptr<CURLU, void (*)(CURLU*)> url(api->url(), api->url_cleanup);
    if (!url) return std::nullopt;
    const QByteArray host = (server.ipv6 ? "[" + server.host + "]" : server.host).toUtf8();
    const QByteArray port = QByteArray::number(server.port);
    const QByteArray path = "/" + ehloName.toUtf8();
    // Each call returns zero on success, so the chain stops at the first part libcurl refuses.
    if (api->url_set(url.get(), CURLUPART_SCHEME, server.port == implicitTlsPort ? "smtps" : "smtp",
                     0) ||
        api->url_set(url.get(), CURLUPART_HOST, host.constData(), 0) ||
        api->url_set(url.get(), CURLUPART_PORT, port.constData(), 0) ||
        api->url_set(url.get(), CURLUPART_PATH, path.constData(), CURLU_URLENCODE))
        return std::nullopt;
    char* text = nullptr;
    if (api->url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
    // The text is libcurl's allocation: copied first, then given back through libcurl's own free.
    std::string out(text);
    api->free(text);
    return out;
}

} // namespace mailaddr
