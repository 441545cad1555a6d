// Starting and reading the test SMTP servers.
#include "smtp_peer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

namespace {
const QString python = QStringLiteral("/usr/bin/python3");
QString script() {
    return QStringLiteral(KORINTO_SOURCE_DIR "/tests/send/smtp_peer.py");
}
} // namespace

std::unique_ptr<SmtpPeer> SmtpPeer::sink(const QString& certificate, const QString& tls) {
    std::unique_ptr<SmtpPeer> peer(new SmtpPeer);
    QStringList args = {script(), QStringLiteral("sink"), peer->dir_.path()};
    // The arguments are positional, so a tls given without a certificate would land in the
    // certificate's place.
    if (!certificate.isEmpty()) args << certificate;
    if (!tls.isEmpty()) args << tls;
    // The result of start() is not passed on: after a failed start port_ stays 0, and the caller
    // sees it through started().
    peer->start(args);
    return peer;
}

std::unique_ptr<SmtpPeer> SmtpPeer::fault(const QString& mode) {
    std::unique_ptr<SmtpPeer> peer(new SmtpPeer);
    peer->start({script(), QStringLiteral("fault"), mode, peer->dir_.filePath("heard.log")});
    return peer;
}

std::unique_ptr<SmtpPeer> SmtpPeer::refusingAt(const QString& step, const QString& reply) {
    std::unique_ptr<SmtpPeer> peer(new SmtpPeer);
    peer->start(
        {script(), QStringLiteral("refuse_at"), step, reply, peer->dir_.filePath("heard.log")});
    return peer;
}

// The server prints its port as the first line of its standard output, and reading that line is
// also the sign that it is ready.
bool SmtpPeer::start(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORINTO_PEER_LIFETIME"), QStringLiteral("90"));
    process_.setProcessEnvironment(env);
    // Errors go to the test's own error stream, so that standard output carries the port line
    // without them mixed in.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(python, args);
    if (!process_.waitForStarted(5000)) return false;
    // A read can bring part of a line, so the wait repeats until a whole line is there. The 10 s
    // apply to each wait, not to their sum.
    while (!process_.canReadLine())
        if (!process_.waitForReadyRead(10000)) return false;
    // toInt() gives 0 for text that is not a number, which then counts as a failed start.
    port_ = process_.readLine().trimmed().toInt();
    return port_ > 0;
}

SmtpPeer::~SmtpPeer() {
    process_.closeWriteChannel(); // the server ends when its input closes
    // The process has to be gone before the members are: dir_ is declared after process_, so it is
    // destroyed first and takes with it the directory the server writes to.
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(1000);
    }
}

QByteArray SmtpPeer::raw(int n) const {
    QFile f(dir_.filePath(QStringLiteral("%1.eml").arg(n)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QJsonObject SmtpPeer::envelope(int n) const {
    QFile f(dir_.filePath(QStringLiteral("%1.json").arg(n)));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                       : QJsonObject();
}

QList<QJsonObject> SmtpPeer::messages() const {
    QList<QJsonObject> out;
    // The files are numbered from 1 without a gap; the first missing number ends the list.
    for (int n = 1; QFile::exists(dir_.filePath(QStringLiteral("%1.eml").arg(n))); ++n) {
        QProcess reader;
        reader.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        reader.start(python, {script(), QStringLiteral("read"),
                              dir_.filePath(QStringLiteral("%1.eml").arg(n))});
        reader.waitForFinished(10000);
        // A reader that fails still adds an entry, an empty object, so the size of the list stays
        // the number of stored messages.
        out.append(QJsonDocument::fromJson(reader.readAllStandardOutput()).object());
    }
    return out;
}

QString SmtpPeer::heard() const {
    QFile f(dir_.filePath(QStringLiteral("heard.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}
