// The lock that keeps one program per folder, and the request to show the running one, over a
// Unix socket of the system's own (the program needs no network library for it).
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
// The running program answers from its event loop, which a long start-up (a full address book)
// keeps busy for a while.
constexpr int answerTimeoutMs = 10000;
// A run that has just taken the lock starts listening a moment later.
constexpr int listenerWaitMs = 5000;
// Asking takes one short line; a caller that sends less in this time is not asking.
constexpr int requestTimeoutMs = 2000;
// Each caller holds a file open here; a crowd of idle ones must not use up the process's files.
constexpr int maxCallers = 4;
// A socket left behind younger than this may be one another run is about to listen on.
constexpr int deadSocketAgeS = 10;
const QByteArray showRequest = QByteArrayLiteral("show\n");

// The socket address of a path; false when the path is too long for one.
bool addressOf(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return true;
}

void setTimeouts(int socket, int milliseconds) {
    const timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
}

bool peerIsThisUser(int socket) {
    ucred peer = {};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::geteuid();
}

// A folder only this user can enter or write: no other user can put a socket of theirs under
// the name a second start will ask.
bool isPrivateFolder(const QByteArray& path, bool followLink) {
    struct stat s = {};
    const int found = followLink ? ::stat(path.constData(), &s) : ::lstat(path.constData(), &s);
    return found == 0 && S_ISDIR(s.st_mode) && s.st_uid == ::geteuid() && (s.st_mode & 0077) == 0;
}

QString socketFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime, true)) return QFile::decodeName(runtime);
    // Without one, a folder of this user's own in the temporary folder, made private here; a
    // name another user took first is not used.
    const QByteArray own = QFile::encodeName(QDir::tempPath()) + "/korinto-" +
                           QByteArray::number(qulonglong(::geteuid()));
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own, false) ? QFile::decodeName(own) : QString();
}

// Removes the sockets of runs that ended without removing theirs (killed, crashed): nobody
// listens on them any more.
void removeDeadSockets(const QString& folder) {
    const QDir dir(folder);
    // Matched by hand: a name filter would compile a regular expression, and bring its matcher
    // into memory, before the first frame.
    const auto isSocketName = [](const QString& name) {
        const QLatin1StringView prefix("korinto-");
        return name.startsWith(prefix, Qt::CaseInsensitive) &&
               QStringView(name).mid(prefix.size()).toUcs4().size() == 24;
    };
    for (const QString& name : dir.entryList(QDir::System)) {
        if (!isSocketName(name)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        struct stat s = {};
        if (::lstat(path.constData(), &s) != 0 || !S_ISSOCK(s.st_mode) || s.st_uid != ::geteuid() ||
            s.st_mtime > ::time(nullptr) - deadSocketAgeS)
            continue;
        sockaddr_un address;
        if (!addressOf(QFile::decodeName(path), address)) continue;
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (probe < 0) return;
        if (::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
            errno == ECONNREFUSED)
            ::unlink(path.constData());
        ::close(probe);
    }
}

enum class Answer { Given, NotListening, Refused };

Answer askOnce(const QString& serverPath) {
    sockaddr_un address;
    if (!addressOf(serverPath, address)) return Answer::Refused;
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return Answer::Refused;
    setTimeouts(socket, answerTimeoutMs);
    Answer answer = Answer::Refused;
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED) answer = Answer::NotListening;
    } else if (peerIsThisUser(socket) &&
               ::send(socket, showRequest.constData(), size_t(showRequest.size()), MSG_NOSIGNAL) ==
                   showRequest.size()) {
        // The owner answers once it has taken the request.
        char reply[8] = {};
        if (::recv(socket, reply, sizeof reply, 0) >= 2 && std::strncmp(reply, "ok", 2) == 0)
            answer = Answer::Given;
    }
    ::close(socket);
    return answer;
}

} // namespace

struct FolderClaim::Conversation : QObject {
    Conversation(int socket, QObject* parent)
        : QObject(parent)
        , socket(socket)
        , notifier(socket, QSocketNotifier::Read, this) {
        deadline.setSingleShot(true);
    }
    int socket;
    QSocketNotifier notifier;
    QTimer deadline{this};
    QByteArray received;
    bool over = false;
};

FolderClaim::FolderClaim(const QString& folder)
    : folder_(folder)
    , lockPath_(QDir(folder).filePath(QStringLiteral("korinto.lock"))) {
    retryAccept_.setSingleShot(true);
    retryAccept_.setInterval(250);
    connect(&retryAccept_, &QTimer::timeout, this, &FolderClaim::resumeListening);
    state_ = lock();
    if (state_ == State::Owner) listen();
}

FolderClaim::~FolderClaim() {
    delete listener_;
    for (int client : std::as_const(clients_))
        ::close(client);
    if (server_ >= 0) {
        ::close(server_);
        QFile::remove(serverPath_);
    }
    if (lockFile_ >= 0) {
        // Removed while still held, so that no later start takes a lock on a file on its way out;
        // only while the name is still this run's file.
        const QByteArray path = QFile::encodeName(lockPath_);
        struct stat opened = {}, named = {};
        if (::fstat(lockFile_, &opened) == 0 && ::lstat(path.constData(), &named) == 0 &&
            opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
            ::unlink(path.constData());
        ::close(lockFile_);
    }
}

FolderClaim::State FolderClaim::lock() {
    const QByteArray path = QFile::encodeName(lockPath_);
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Never through a link, and never waiting on a pipe someone put in its place.
        const int file =
            ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (file < 0) {
            struct stat there = {};
            if (::lstat(path.constData(), &there) == 0) return State::Unusable;
            if (errno == ENOENT) continue; // removed between the two looks
            // A folder that takes no lock file at all is no sign of another run: go on without it.
            return State::Owner;
        }
        // Only a file of this user's own, under this one name, is this program's lock; anything
        // else (another user's lock, a folder, a link to some other file) is left as it is.
        struct stat opened = {};
        if (::fstat(file, &opened) != 0 || !S_ISREG(opened.st_mode) ||
            opened.st_uid != ::geteuid() || opened.st_nlink != 1) {
            ::close(file);
            return State::Unusable;
        }
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(file);
            return held ? State::HeldByRun : State::Unusable;
        }
        // The run that held it may have removed the file meanwhile; a lock on a file no longer
        // in the folder keeps nobody out.
        struct stat named = {};
        if (::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino) {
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
            return State::Owner;
        }
        ::close(file);
    }
    return State::Owner;
}

void FolderClaim::listen() {
    sockaddr_un address;
    const QString path = serverName(folder_);
    if (!addressOf(path, address)) return;
    removeDeadSockets(QFileInfo(path).path());
    // A socket left by a killed run stands in the way; the lock says it is nobody's now.
    const QByteArray name = QFile::encodeName(path);
    struct stat there = {};
    if (::lstat(name.constData(), &there) == 0 && S_ISSOCK(there.st_mode))
        ::unlink(name.constData());
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return;
    // Only this user may ask this run for anything.
    const mode_t mask = ::umask(0077);
    const bool bound = ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(server, maxCallers) != 0) {
        ::close(server);
        return;
    }
    server_ = server;
    serverPath_ = path;
    listener_ = new QSocketNotifier(server_, QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this, &FolderClaim::answerConnections);
}

QString FolderClaim::serverName(const QString& folder) {
    const QString base = socketFolder();
    if (base.isEmpty()) return QString();
    const QByteArray key = QDir(folder).canonicalPath().toUtf8();
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    return QDir(base).filePath(QStringLiteral("korinto-") + hash);
}

bool FolderClaim::askOwnerToShow() const {
    const QString path = serverName(folder_);
    const QDeadlineTimer patience(listenerWaitMs);
    for (;;) {
        const Answer answer = askOnce(path);
        if (answer != Answer::NotListening) return answer == Answer::Given;
        if (patience.hasExpired()) return false;
        QThread::msleep(100);
    }
}

void FolderClaim::answerConnections() {
    while (clients_.size() < maxCallers) {
        const int client = ::accept4(server_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            // Out of files: the caller stays queued, and the listener rests a moment instead of
            // being woken for it again and again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                listener_->setEnabled(false);
                retryAccept_.start();
            }
            return;
        }
        if (!peerIsThisUser(client)) {
            ::close(client);
            continue;
        }
        clients_.insert(client);
        auto* conversation = new Conversation(client, this);
        connect(&conversation->notifier, &QSocketNotifier::activated, this,
                [this, conversation] { readRequest(*conversation); });
        connect(&conversation->deadline, &QTimer::timeout, this,
                [this, conversation] { endConversation(*conversation); });
        conversation->deadline.start(requestTimeoutMs);
    }
    // The callers in hand are answered or dropped first; the rest wait in the queue.
    listener_->setEnabled(false);
}

void FolderClaim::resumeListening() {
    if (listener_ && clients_.size() < maxCallers && !retryAccept_.isActive()) {
        listener_->setEnabled(true);
        answerConnections();
    }
}

void FolderClaim::readRequest(Conversation& conversation) {
    // The request is one short line; whatever else arrives ends the conversation. What has come
    // is taken off the socket, so a caller that stops halfway does not wake this loop again and
    // again.
    constexpr qsizetype longest = 16;
    char chunk[longest];
    const ssize_t n = ::recv(conversation.socket, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    QByteArray& received = conversation.received;
    if (n > 0) received.append(chunk, n);
    if (n > 0 && !received.contains('\n') && received.size() < longest) return; // not all here yet
    if (received.startsWith(showRequest)) {
        Q_EMIT showRequested();
        ::send(conversation.socket, "ok\n", 3, MSG_NOSIGNAL);
    }
    endConversation(conversation);
}

void FolderClaim::endConversation(Conversation& conversation) {
    if (conversation.over) return;
    conversation.over = true;
    conversation.notifier.setEnabled(false);
    conversation.deadline.stop();
    clients_.remove(conversation.socket);
    ::close(conversation.socket);
    conversation.deleteLater();
    resumeListening();
}
