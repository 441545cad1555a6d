// The SMTP dialogue, left to libcurl; the message and every check on it are ours.
#include "send/smtp_transfer.h"

#include "send/curl_library.h"

#include <cstring>
#include <memory>

namespace smtp {

namespace {

struct Reader {
    const QByteArray* data;
    qsizetype offset = 0;
};

size_t readMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<Reader*>(userdata);
    const size_t n = qMin(size * count, size_t(r->data->size() - r->offset));
    std::memcpy(buffer, r->data->constData() + r->offset, n);
    r->offset += qsizetype(n);
    return n;
}

using Slist = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

} // namespace

Outcome submit(const Submission& s, const TimeLimits& limits) {
    Outcome outcome;
    const curllib::Api* api = curllib::get();
    if (!api) {
        outcome.curlCode = CURLE_FAILED_INIT;
        outcome.error = "libcurl cannot be loaded";
        return outcome;
    }
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl) {
        outcome.curlCode = CURLE_FAILED_INIT;
        return outcome;
    }
    curl_slist* list = nullptr;
    for (const QString& to : s.to) {
        curl_slist* grown = api->slist_append(list, to.toLatin1().constData());
        if (!grown) {
            api->slist_free_all(list);
            outcome.curlCode = CURLE_OUT_OF_MEMORY;
            return outcome;
        }
        list = grown;
    }
    const Slist recipients(list, api->slist_free_all);
    const QByteArray from = s.from.toLatin1();
    Reader reader{&s.message};
    char error[CURL_ERROR_SIZE] = {};

    CURL* h = curl.get();
    api->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    api->easy_setopt(h, CURLOPT_URL, s.url.c_str());
    api->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    api->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMilliseconds);
    api->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.replySeconds);
    // A server that stops reading the message gives no reply to wait for: watch the flow.
    api->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.replySeconds);
    api->easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    api->easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    api->easy_setopt(h, CURLOPT_UPLOAD, 1L);
    api->easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    api->easy_setopt(h, CURLOPT_READDATA, &reader);
    api->easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.message.size()));

    const CURLcode code = api->easy_perform(h);
    outcome.curlCode = code;
    if (code != CURLE_OK) outcome.error = error[0] ? error : api->easy_strerror(code);
    return outcome;
}

} // namespace smtp
