// The SMTP dialogue, left to libcurl; the message and every check on it are ours.
#include "send/smtp_transfer.h"

#include <cstring>
#include <curl/curl.h>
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

using Slist = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

} // namespace

Outcome submit(const Submission& s, const TimeLimits& limits) {
    Outcome outcome;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) {
        outcome.curlCode = CURLE_FAILED_INIT;
        return outcome;
    }
    curl_slist* list = nullptr;
    for (const QString& to : s.to) {
        curl_slist* grown = curl_slist_append(list, to.toLatin1().constData());
        if (!grown) {
            curl_slist_free_all(list);
            outcome.curlCode = CURLE_OUT_OF_MEMORY;
            return outcome;
        }
        list = grown;
    }
    const Slist recipients(list, &curl_slist_free_all);
    const QByteArray from = s.from.toLatin1();
    Reader reader{&s.message};
    char error[CURL_ERROR_SIZE] = {};

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMilliseconds);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, limits.replySeconds);
    // A server that stops reading the message gives no reply to wait for: watch the flow.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, limits.replySeconds);
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(h, CURLOPT_READDATA, &reader);
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.message.size()));

    const CURLcode code = curl_easy_perform(h);
    outcome.curlCode = code;
    if (code != CURLE_OK) outcome.error = error[0] ? error : curl_easy_strerror(code);
    return outcome;
}

} // namespace smtp
