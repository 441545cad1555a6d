// The SMTP dialogue, left to libcurl on a thread of its own; the message, every check on it and
// the time limits are ours. libcurl's own limits are wrong for SMTP (its connect timeout covers
// the greeting and EHLO; after a reply timeout it waits as long again for the QUIT reply), so a
// watchdog follows the dialogue and ends it by shutting the socket down, which also makes every
// later write fail at once: nothing more reaches the wire.
#include "send/smtp_transfer.h"

#include "send/curl_library.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace smtp {

using Clock = std::chrono::steady_clock;

struct Transfer::Shared {
    Submission submission;
    TimeLimits limits;
    Clock::time_point start = Clock::now();

    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    Outcome outcome;

    // Followed by the worker's callbacks and the watchdog, under the mutex.
    int socket = -1;
    bool connected = false;
    bool dialogueSeen = false; // a command or reply went by: connected, whatever TCP_INFO said
    bool implicitTls = false;
    bool tlsPending = false; // a handshake is under way
    bool tlsDone = false;    // libcurl has reported a finished handshake
    Clock::time_point tlsSince;
    bool awaitingReply = false; // a command or message bytes went out, the reply has not come
    Clock::time_point awaitingSince;
    std::string lastVerb;
    Step step = Step::Greeting; // what the next reply answers
    std::string recipient;      // of the RCPT TO that went out last
    std::string replyLines;     // the lines so far of a reply of several
    Failure forced = Failure::None;

    // Ends the dialogue for this reason; the first reason stays. Called with the mutex held.
    void force(Failure why) {
        if (forced == Failure::None) forced = why;
        if (socket >= 0) ::shutdown(socket, SHUT_RDWR);
    }

    // The limits, checked every few tens of milliseconds by the waiting side.
    void watch() {
        const std::lock_guard lock(mutex);
        if (done || forced != Failure::None) return;
        const auto now = Clock::now();
        const auto over = [&](Clock::time_point since, long ms) {
            return now - since > std::chrono::milliseconds(ms);
        };
        if (!connected && !dialogueSeen && socket >= 0) {
            tcp_info info = {};
            socklen_t size = sizeof(info);
            if (::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
                info.tcpi_state == TCP_ESTABLISHED) {
                connected = true;
                awaitingReply = true; // the greeting
                awaitingSince = now;
                if (implicitTls && !tlsDone) {
                    tlsPending = true;
                    tlsSince = now;
                }
            }
        }
        if (over(start, limits.wholeMilliseconds))
            force(Failure::NoReply);
        else if (!connected && over(start, limits.connectMilliseconds))
            force(Failure::Connect);
        else if (tlsPending && over(tlsSince, limits.connectMilliseconds))
            force(Failure::Tls);
        else if (awaitingReply && over(awaitingSince, limits.replyMilliseconds))
            force(Failure::NoReply);
    }

    // The step a command starts; nothing for QUIT and for the lines of a login.
    static std::optional<Step> stepOf(std::string_view verb) {
        if (verb == "EHLO" || verb == "HELO") return Step::Hello;
        if (verb == "STARTTLS") return Step::StartTls;
        if (verb == "AUTH") return Step::Login;
        if (verb == "MAIL") return Step::Sender;
        if (verb == "RCPT") return Step::Recipient;
        if (verb == "DATA") return Step::Data;
        return std::nullopt;
    }

    // What the dialogue shows: commands, replies, message bytes and libcurl's notes.
    void follow(curl_infotype type, const char* data, size_t size) {
        const std::lock_guard lock(mutex);
        const auto now = Clock::now();
        if (type == CURLINFO_HEADER_IN || type == CURLINFO_HEADER_OUT) {
            dialogueSeen = true;
            connected = true;
        }
        switch (type) {
        case CURLINFO_HEADER_OUT: {
            // Only the verb is looked at, and only a recipient kept: a login line is the password
            // itself, and its continuation lines start with no verb at all.
            const std::string_view line(data, size);
            const std::string_view verb = line.substr(0, line.find_first_of(" \r\n"));
            lastVerb.clear();
            for (const char* kept : {"STARTTLS", "QUIT"})
                if (verb == kept) lastVerb = kept;
            if (const auto next = stepOf(verb)) step = *next;
            if (verb == "RCPT") {
                const size_t open = line.find('<'), close = line.find('>');
                recipient = open < close && close != line.npos
                                ? std::string(line.substr(open + 1, close - open - 1))
                                : std::string();
            }
            awaitingReply = true;
            awaitingSince = now;
            tlsPending = false;
            break;
        }
        case CURLINFO_DATA_OUT:
            step = Step::Message;
            awaitingReply = true;
            awaitingSince = now;
            break;
        case CURLINFO_HEADER_IN: {
            std::string line(data, size);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.pop_back();
            awaitingSince = now;
            tlsPending = false;
            if (line.size() < 3) break;
            const bool last = line.size() == 3 || line[3] == ' ';
            if (!last) {
                // A server that never ends its reply does not fill the memory with it.
                if (replyLines.size() < 16384) replyLines += line + '\n';
                break;
            }
            awaitingReply = false;
            std::string whole = std::move(replyLines) + line;
            replyLines.clear();
            if (lastVerb == "QUIT") break; // the reason is in the reply before it
            outcome.replyText = std::move(whole);
            outcome.replyCode = std::atoi(line.substr(0, 3).c_str());
            outcome.step = step;
            outcome.recipient = step == Step::Recipient ? recipient : std::string();
            if (lastVerb == "STARTTLS") {
                // Going on in plain text after an offered STARTTLS was refused would hand the
                // message to whoever made the server refuse it.
                if (outcome.replyCode != 220) {
                    force(Failure::StartTlsRefused);
                } else {
                    tlsPending = true;
                    tlsSince = now;
                }
                lastVerb.clear();
            }
            break;
        }
        case CURLINFO_TEXT:
            if (size >= 20 && std::memcmp(data, "SSL connection using", 20) == 0) {
                tlsPending = false;
                tlsDone = true;
                awaitingSince = now; // the greeting of implicit TLS comes after the handshake
            }
            break;
        default:
            break;
        }
    }
};

namespace {

using Shared = Transfer::Shared;

int followDialogue(CURL*, curl_infotype type, char* data, size_t size, void* userdata) {
    static_cast<Shared*>(userdata)->follow(type, data, size);
    return 0;
}

curl_socket_t openSocket(void* userdata, curlsocktype, curl_sockaddr* address) {
    auto* s = static_cast<Shared*>(userdata);
    const std::lock_guard lock(s->mutex);
    if (s->forced != Failure::None) return CURL_SOCKET_BAD;
    const int fd = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (fd >= 0) {
        s->socket = fd;
        s->connected = false;
        s->dialogueSeen = false;
        s->tlsDone = false;
    }
    return fd;
}

int closeSocket(void* userdata, curl_socket_t fd) {
    auto* s = static_cast<Shared*>(userdata);
    const std::lock_guard lock(s->mutex);
    if (s->socket == fd) s->socket = -1;
    return ::close(fd);
}

int stopWhenForced(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* s = static_cast<Shared*>(userdata);
    const std::lock_guard lock(s->mutex);
    return s->forced != Failure::None ? 1 : 0;
}

Failure classify(int code, int replyCode) {
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return Failure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return Failure::NoReply;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return Failure::Certificate;
    case CURLE_SSL_CONNECT_ERROR:
        return Failure::Tls;
    case CURLE_USE_SSL_FAILED:
        return Failure::TlsNotOffered;
    case CURLE_LOGIN_DENIED:
        return Failure::Login;
    default:
        break;
    }
    if (replyCode >= 400) return Failure::Refused;
    if (code == CURLE_SEND_ERROR || code == CURLE_RECV_ERROR || code == CURLE_GOT_NOTHING)
        return Failure::Dropped;
    return Failure::Other;
}

using Slist = std::unique_ptr<curl_slist, void (*)(curl_slist*)>;

// Everything libcurl does for one submission; runs on the transfer's thread.
void perform(Shared& shared) {
    const Submission& s = shared.submission;
    Outcome result;
    const auto finish = [&shared, &result] {
        std::fill(shared.submission.password.begin(), shared.submission.password.end(), '\0');
        const std::lock_guard lock(shared.mutex);
        // The replies are the dialogue's, followed meanwhile; the codes are libcurl's.
        shared.outcome.curlCode = result.curlCode;
        shared.outcome.error = result.error;
        if (shared.outcome.curlCode != CURLE_OK) {
            shared.outcome.failure =
                shared.forced != Failure::None
                    ? shared.forced
                    : classify(shared.outcome.curlCode, shared.outcome.replyCode);
        }
        shared.done = true;
        shared.ended.notify_all();
    };
    const curllib::Api* api = curllib::get();
    if (!api) {
        result.curlCode = CURLE_FAILED_INIT;
        result.error = "libcurl cannot be loaded";
        return finish();
    }
    const std::unique_ptr<CURL, void (*)(CURL*)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl) {
        result.curlCode = CURLE_FAILED_INIT;
        return finish();
    }
    curl_slist* list = nullptr;
    for (const QString& to : s.to) {
        curl_slist* grown = api->slist_append(list, to.toLatin1().constData());
        if (!grown) {
            api->slist_free_all(list);
            result.curlCode = CURLE_OUT_OF_MEMORY;
            return finish();
        }
        list = grown;
    }
    const Slist recipients(list, api->slist_free_all);
    const QByteArray from = s.from.toLatin1();
    MessageReader reader{&s.message};
    char error[CURL_ERROR_SIZE] = {};
    const bool login = !s.user.isEmpty();
    {
        const std::lock_guard lock(shared.mutex);
        shared.implicitTls = s.url.rfind("smtps:", 0) == 0;
    }
    // libcurl's own limits stay behind the watchdog's, so that the watchdog always speaks first.
    const long margin = 5000;

    CURL* h = curl.get();
    api->easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    api->easy_setopt(h, CURLOPT_URL, s.url.c_str());
    api->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    api->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(h, CURLOPT_USE_SSL, long(login ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    api->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    api->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s.certificateAuthorities.empty())
        api->easy_setopt(h, CURLOPT_CAINFO, s.certificateAuthorities.c_str());
    if (login) {
        api->easy_setopt(h, CURLOPT_USERNAME, s.user.constData());
        api->easy_setopt(h, CURLOPT_PASSWORD, s.password.constData());
    }
    api->easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, shared.limits.wholeMilliseconds + margin);
    api->easy_setopt(h, CURLOPT_TIMEOUT_MS, shared.limits.wholeMilliseconds + margin);
    api->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     (shared.limits.replyMilliseconds + margin + 999) / 1000);
    api->easy_setopt(h, CURLOPT_VERBOSE, 1L);
    api->easy_setopt(h, CURLOPT_DEBUGFUNCTION, &followDialogue);
    api->easy_setopt(h, CURLOPT_DEBUGDATA, &shared);
    api->easy_setopt(h, CURLOPT_OPENSOCKETFUNCTION, &openSocket);
    api->easy_setopt(h, CURLOPT_OPENSOCKETDATA, &shared);
    api->easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, &closeSocket);
    api->easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &shared);
    api->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    api->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stopWhenForced);
    api->easy_setopt(h, CURLOPT_XFERINFODATA, &shared);
    api->easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    api->easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    api->easy_setopt(h, CURLOPT_UPLOAD, 1L);
    api->easy_setopt(h, CURLOPT_READFUNCTION, &readMessage);
    api->easy_setopt(h, CURLOPT_READDATA, &reader);
    api->easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(s.message.size()));

    const CURLcode code = api->easy_perform(h);
    result.curlCode = code;
    if (code != CURLE_OK) {
        result.error = error[0] ? error : api->easy_strerror(code);
        // A failed dialogue ends here: no QUIT to wait for.
        const std::lock_guard lock(shared.mutex);
        if (shared.socket >= 0) ::shutdown(shared.socket, SHUT_RDWR);
    }
    api->easy_setopt(h, CURLOPT_DEBUGFUNCTION, nullptr);
    finish();
}

} // namespace

size_t readMessage(char* buffer, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<MessageReader*>(userdata);
    const size_t n = qMin(size * count, size_t(r->data->size() - r->offset));
    std::memcpy(buffer, r->data->constData() + r->offset, n);
    r->offset += qsizetype(n);
    return n;
}

Transfer::Transfer(Submission submission, const TimeLimits& limits)
    : shared_(std::make_shared<Shared>()) {
    shared_->submission = std::move(submission);
    shared_->limits = limits;
    // The thread keeps the shared state alive, so that an abandoned transfer may outlive this.
    std::thread([shared = shared_] { perform(*shared); }).detach();
}

Transfer::~Transfer() {
    abandon();
}

void Transfer::abandon() {
    const std::lock_guard lock(shared_->mutex);
    if (!shared_->done) shared_->force(Failure::Abandoned);
}

Outcome Transfer::wait() {
    std::optional<Clock::time_point> abandonedAt;
    for (;;) {
        {
            std::unique_lock lock(shared_->mutex);
            shared_->ended.wait_for(lock, std::chrono::milliseconds(20),
                                    [this] { return shared_->done; });
            if (shared_->done) return shared_->outcome;
            if (shared_->forced == Failure::Abandoned && !abandonedAt) abandonedAt = Clock::now();
        }
        // A thread stuck where no socket can stop it (a name lookup) is left to itself.
        if (abandonedAt && Clock::now() - *abandonedAt > std::chrono::milliseconds(1500)) {
            Outcome gone;
            gone.curlCode = CURLE_ABORTED_BY_CALLBACK;
            gone.failure = Failure::Abandoned;
            return gone;
        }
        shared_->watch();
    }
}

} // namespace smtp
