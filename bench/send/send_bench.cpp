// One send of a 6,000-byte Japanese message to a local aiosmtpd: mailtransport::send against the
// curl command line sending the same prepared message bytes to the same server.
#include "platform/codepage.h"
#include "send/mail_transport.h"
#include "send/mime_message.h"
#include "send/send_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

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

const QByteArray server = QByteArray("127.0.0.1:");
const QString subject = QStringLiteral("性能測定の件名");

void BM_MailTransportSend(benchmark::State& state) {
    const QByteArray host = server + QByteArray::number(sink->port);
    const QByteArray body = cp932::encode(japaneseBody());
    const QByteArray subj = cp932::encode(subject);
    const QByteArray header =
        cp932::encode(sendHeaderBlock(QStringLiteral("山田"), "me@example.jp"));
    for (auto _ : state) {
        const int result = mailtransport::send(host.constData(), "you@example.net", nullptr,
                                               nullptr, "me@example.jp", subj.constData(),
                                               body.constData(), header.constData(), nullptr, 1);
        if (result < 0) state.SkipWithError(mailtransport::lastSend().error.c_str());
    }
    state.counters["body_bytes"] = double(body.size());
}

void BM_CurlCommandLine(benchmark::State& state) {
    mime::Message m;
    m.date = QDateTime::currentDateTime();
    m.fromName = QStringLiteral("山田");
    m.fromAddress = m.replyTo = QStringLiteral("me@example.jp");
    m.to = QStringList{QStringLiteral("you@example.net")};
    m.subject = subject;
    m.body = japaneseBody();
    m.mailer = QStringLiteral("Korinto ver3.1");
    m.messageId = mime::newMessageId(QStringLiteral("example.jp"), m.date);
    const QString file = sink->dir.filePath(QStringLiteral("prepared.eml"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(mime::compose(m)) < 0) {
            state.SkipWithError("cannot write the prepared message");
            return;
        }
    }
    const std::string url = "smtp://127.0.0.1:" + std::to_string(sink->port) + "/example.jp";
    const std::string path = file.toStdString();
    const char* argv[] = {"curl",        "-s",
                          "-S",          url.c_str(),
                          "--mail-from", "me@example.jp",
                          "--mail-rcpt", "you@example.net",
                          "-T",          path.c_str(),
                          nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        int status = 0;
        if (posix_spawn(&pid, "/usr/bin/curl", nullptr, nullptr, const_cast<char**>(argv),
                        environ) != 0 ||
            waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            state.SkipWithError("curl failed");
    }
}

BENCHMARK(BM_MailTransportSend)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CurlCommandLine)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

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
    return 0;
}
