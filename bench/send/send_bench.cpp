// One send of a 6,000-byte Japanese message to a local aiosmtpd: mailtransport::send (its thread
// and watchdog included) against libcurl driven directly in this process with the same message
// bytes, in alternated pairs; what the first send of a process pays for loading libcurl; and
// composing that message.
#include "platform/codepage.h"
#include "send/curl_library.h"
#include "send/mail_transport.h"
#include "send/mime_message.h"
#include "send/smtp_transfer.h"
#include "support/pairs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

OutgoingMail benchMail(int port) {
    return {QStringLiteral("127.0.0.1:%1").arg(port),
            QStringLiteral("you@example.net"),
            subject,
            japaneseBody(),
            QStringLiteral("me@example.jp"),
            QStringLiteral("山田"),
            std::nullopt};
}

double millisecondsSince(const QElapsedTimer& clock) {
    return double(clock.nsecsElapsed()) / 1e6;
}

// The whole send of one mail, ours from the mail as the send window gives it (composing, the
// worker's watchdog and the transfer) against libcurl given the composed bytes, in alternated
// pairs so that a drift of the machine or the server falls on both sides alike.
bool compareSends() {
    const curllib::Api* api = curllib::get();
    if (!api) return false;
    const OutgoingMail mail = benchMail(sink->port);
    const QByteArray message = mime::compose(benchMessage());
    const std::string url = "smtp://127.0.0.1:" + std::to_string(sink->port) + "/example.jp";
    // The first two warm both sides up and do not count.
    for (int i = 0; i < 2; ++i)
        if (!mailtransport::send(mail).accepted || !sendWithLibcurl(*api, url, message))
            return false;
    const QByteArray label =
        QStringLiteral("one send, %1 body bytes").arg(cp932::byteLength(mail.body)).toUtf8();
    return benchpairs::compare(
        label.constData(), "ms", benchpairs::pairCount(31),
        [&](bool ofKorinto) {
            QElapsedTimer clock;
            clock.start();
            const bool accepted = ofKorinto ? mailtransport::send(mail).accepted
                                            : sendWithLibcurl(*api, url, message);
            if (!accepted) {
                std::fprintf(stderr, "a send failed: %s\n",
                             mailtransport::lastSend().error.c_str());
                return -1.0;
            }
            return millisecondsSince(clock);
        },
        "libcurl");
}

// In a process of its own that has loaded nothing for a send yet: the first send, which loads
// libcurl and the libraries it needs, and the one after it. Prints both in milliseconds.
int firstSendProcess(int port) {
    const OutgoingMail mail = benchMail(port);
    double figures[2];
    for (double& figure : figures) {
        QElapsedTimer clock;
        clock.start();
        if (!mailtransport::send(mail).accepted) return 1;
        figure = millisecondsSince(clock);
    }
    std::printf("%.3f %.3f\n", figures[0], figures[1]);
    return 0;
}

// What the first send of a run pays for what it loads: the first send of fresh processes against
// the second send of each.
bool compareFirstSends(const QString& self) {
    std::vector<double> first, later, extra;
    for (int i = 0, n = benchpairs::pairCount(11); i < n; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(self, {QStringLiteral("--first-send"), QString::number(sink->port)});
        if (!child.waitForFinished(30000) || child.exitCode() != 0) {
            std::printf("a first send failed\n");
            return false;
        }
        const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
        if (figures.size() != 2) return false;
        first.push_back(figures[0].toDouble());
        later.push_back(figures[1].toDouble());
        extra.push_back(first.back() - later.back());
    }
    benchpairs::print("first send of a process", "ms", first, later, "next send");
    constexpr double target = 30;
    const double paid = benchpairs::median(extra);
    std::printf("%-50s %9.2f ms (middle half %.2f-%.2f)  target %.0f ms %s\n",
                "first send pays on top of a send", paid, benchpairs::quantile(extra, 0.25),
                benchpairs::quantile(extra, 0.75), target, paid <= target ? "holds" : "MISSED");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-send") == 0)
        return firstSendProcess(std::atoi(argv[2]));
    Sink s;
    if (s.port <= 0) return 1;
    sink = &s;
    // Before anything in this process loads libcurl.
    const bool firstSends = compareFirstSends(QCoreApplication::applicationFilePath());
    mailtransport::initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return compareSends() && firstSends ? 0 : 1;
}
