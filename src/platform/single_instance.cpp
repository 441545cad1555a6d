// The lock that keeps one program per folder, and the request to show the running one, over a
// Unix socket of the system's own (the program needs no network library for it).
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The running program answers from its event loop, which a long start-up (a full address book)
// keeps busy for a while.
constexpr int answerTimeoutMs = 10000;
const QByteArray showRequest = QByteArrayLiteral("show\n");

// The socket address of a path; false when the path is too long for one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

void setTimeouts(int socket, int milliseconds) {
    const timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

} // namespace

FolderClaim::FolderClaim(const QString& folder)
    : folder_(folder)
    , lockPath_(QDir(folder).filePath(QStringLiteral("korinto.lock"))) {
    owner_ = lock();
    if (owner_) listen();
}

FolderClaim::~FolderClaim() {
    if (server_ >= 0) {
        ::close(server_);
        QFile::remove(serverName(folder_));
    }
    if (lockFile_ >= 0) {
        // Removed while still held, so that no later start takes a lock on a file on its way out.
        QFile::remove(lockPath_);
        ::close(lockFile_);
    }
}

bool FolderClaim::lock() {
    const QByteArray path = QFile::encodeName(lockPath_);
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int file = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A folder that takes no lock file at all is no sign of another run: go on without it.
        if (file < 0) return true;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(file);
            return !held;
        }
        // The run that held it may have removed the file meanwhile; a lock on a file no longer
        // in the folder keeps nobody out.
        struct stat opened = {}, named = {};
        if (::fstat(file, &opened) == 0 && ::stat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            // Who holds it, in the lines a QLockFile writes, for a person looking or an older
            // version starting; the lock itself is the system's, so nothing is forced to the
            // disk: after a crash the lock is gone whatever the file says.
            const QByteArray holder =
                QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) +
                "\n\n";
            const bool noted =
                ::ftruncate(file, 0) == 0 &&
                ::write(file, holder.constData(), size_t(holder.size())) == ssize_t(holder.size());
            Q_UNUSED(noted); // only a note
            lockFile_ = file;
            return true;
        }
        ::close(file);
    }
    return true;
}

void FolderClaim::listen() {
    sockaddr_un address;
    const QString path = serverName(folder_);
    if (!addressOf(path, address)) return;
    // A socket left by a killed run stands in the way; the lock says it is nobody's now.
    QFile::remove(path);
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return;
    // Only this user may ask this run for anything.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(server, 4) != 0) {
        ::close(server);
        return;
    }
    server_ = server;
    auto* notifier = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &FolderClaim::answerConnection);
}

QString FolderClaim::serverName(const QString& folder) {
    const QByteArray key = QDir(folder).canonicalPath().toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    // The user's own runtime folder, which no other user can write into.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty()) base = QDir::tempPath();
    return QDir(base).filePath(QStringLiteral("korinto-") + hash);
}

bool FolderClaim::askOwnerToShow() const {
    sockaddr_un address;
    if (!addressOf(serverName(folder_), address)) return false;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    setTimeouts(socket, answerTimeoutMs);
    bool answered = false;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(socket, showRequest.constData(), size_t(showRequest.size()), MSG_NOSIGNAL) ==
            showRequest.size()) {
        // The owner answers once it has taken the request.
        char reply[8] = {};
        answered = ::recv(socket, reply, sizeof reply, 0) >= 2 && std::strncmp(reply, "ok", 2) == 0;
    }
    ::close(socket);
    return answered;
}

void FolderClaim::answerConnection() {
    for (;;) {
        const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) return;
        auto* notifier = new QSocketNotifier(client, QSocketNotifier::Read, this);
        auto received = std::make_shared<QByteArray>();
        connect(notifier, &QSocketNotifier::activated, this,
                [this, client, notifier, received] { readRequest(client, notifier, *received); });
    }
}

void FolderClaim::readRequest(int client, QSocketNotifier* notifier, QByteArray& received) {
    // The request is one short line; whatever else arrives ends the conversation. What has come
    // is taken off the socket, so a caller that stops halfway does not wake this loop again and
    // again.
    constexpr qsizetype longest = 16;
    char chunk[longest];
    const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n > 0) received.append(chunk, n);
    if (n > 0 && !received.contains('\n') && received.size() < longest) return; // not all here yet
    if (received.startsWith(showRequest)) {
        Q_EMIT showRequested();
        ::send(client, "ok\n", 3, MSG_NOSIGNAL);
    }
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(client);
}
