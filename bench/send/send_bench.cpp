// One send of a 6,000-byte Japanese message to a local aiosmtpd: mailtransport::send (its thread
// and watchdog included) against libcurl driven directly in this process with the same message
// bytes, in alternated pairs; and composing that message.
#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/mail_transport.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

struct Sink {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;

    Sink() {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral("/usr/bin/python3"),
                      {QStringLiteral(SMTP_PEER_SCRIPT), QStringLiteral("sink"), dir.path()});
        if (process.waitForStarted(5000) && process.waitForReadyRead(10000))
            port = process.readLine().trimmed().toInt();
    }
    ~Sink() {
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) process.kill();
        process.waitForFinished(1000);
    }
};

Sink* sink = nullptr;

// 100 lines of 29 full-width characters and CR LF: 6,000 bytes in code page 932.
QString japaneseBody() {
    const QString line =
        QStringLiteral("携帯電話あての短いメールを書くための小さなプログラムです。\r\n");
    return line.repeated(100);
}

const QString subject = QStringLiteral("性能測定の件名");

mime::Message benchMessage() {
    mime::Message m;
    m.date = QDateTime::currentDateTime();
    m.fromName = QStringLiteral("山田");
    m.fromAddress = m.replyTo = QStringLiteral("me@example.jp");
    m.to = QStringList{QStringLiteral("you@example.net")};
    m.subject = subject;
    m.body = japaneseBody();
    m.mailer = QStringLiteral("Korinto ver3.1");
    m.messageId = mime::newMessageId(QStringLiteral("example.jp"), m.date);
    return m;
}

void BM_ComposeMessage(benchmark::State& state) {
    const mime::Message m = benchMessage();
    for (auto _ : state)
        benchmark::DoNotOptimize(mime::compose(m));
}
BENCHMARK(BM_ComposeMessage)->Unit(benchmark::kMicrosecond);

// The same submission with nothing of ours around it: libcurl on the calling thread.
bool sendWithLibcurl(const curllib::Api& api, const std::string& url, const QByteArray& message) {
    CURL* h = api.easy_init();
    if (!h) return false;
    curl_slist* rcpt = api.slist_append(nullptr, "you@example.net");
    smtp::MessageReader reader{&message};
    api.easy_setopt(h, CURLOPT_URL, url.c_str());
    api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    api.easy_setopt(h, CURLOPT_MAIL_FROM, "me@example.jp");
    api.easy_setopt(h, CURLOPT_MAIL_RCPT, rcpt);
    api.easy_setopt(h, CURLOPT_UPLOAD, 1L);
    api.easy_setopt(h, CURLOPT_READFUNCTION, &smtp::readMessage);
    api.easy_setopt(h, CURLOPT_READDATA, &reader);
    api.easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(message.size()));
    const CURLcode code = api.easy_perform(h);
    api.easy_cleanup(h);
    api.slist_free_all(rcpt);
    return code == CURLE_OK;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Alternated pairs, so that a drift of the machine or the server falls on both sides alike.
int comparePairs(int pairs) {
    const curllib::Api* api = curllib::get();
    if (!api) return 1;
    const OutgoingMail mail{QStringLiteral("127.0.0.1:%1").arg(sink->port),
                            QStringLiteral("you@example.net"),
                            subject,
                            japaneseBody(),
                            QStringLiteral("me@example.jp"),
                            QStringLiteral("山田"),
                            std::nullopt};
    const QByteArray message = mime::compose(benchMessage());
    const std::string url = "smtp://127.0.0.1:" + std::to_string(sink->port) + "/example.jp";
    std::vector<double> ours, direct;
    for (int i = 0; i < pairs + 2; ++i) { // the first two warm both sides up and do not count
        QElapsedTimer t;
        t.start();
        const bool a = mailtransport::send(mail).accepted;
        const double oursMs = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const bool b = sendWithLibcurl(*api, url, message);
        const double directMs = double(t.nsecsElapsed()) / 1e6;
        if (!a || !b) {
            std::fprintf(stderr, "a send failed: %s\n", mailtransport::lastSend().error.c_str());
            return 1;
        }
        if (i < 2) continue;
        ours.push_back(oursMs);
        direct.push_back(directMs);
    }
    const double o = median(ours), d = median(direct);
    std::printf("One send of %lld body bytes, medians of %d alternated pairs:\n"
                "  mailtransport::send  %8.3f ms\n"
                "  libcurl directly     %8.3f ms\n"
                "  ratio                %8.3f\n",
                static_cast<long long>(cp932::byteLength(mail.body)), pairs, o, d, o / d);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    mailtransport::initialize();
    Sink s;
    if (s.port <= 0) return 1;
    sink = &s;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return comparePairs(31);
}
