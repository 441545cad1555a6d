// The lock that keeps one program per folder, and the request to show the running one.
#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
// The running program answers from its event loop, which a long start-up (a full address book)
// keeps busy for a while.
constexpr int answerTimeoutMs = 10000;
const QByteArray showRequest = QByteArrayLiteral("show\n");
} // namespace

FolderClaim::FolderClaim(const QString& folder)
    : folder_(folder)
    , lock_(QDir(folder).filePath(QStringLiteral("korinto.lock"))) {
    // A running program's lock never goes stale by age; one whose process is gone always does.
    lock_.setStaleLockTime(0);
    owner_ = lock_.tryLock(0);
    // A folder that takes no lock file at all is no sign of another run: go on without the lock.
    if (!owner_ && lock_.error() != QLockFile::LockFailedError) owner_ = true;
    if (!owner_) return;
    // A socket left by a killed run stands in the way; the lock says it is nobody's now.
    QLocalServer::removeServer(serverName(folder));
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &FolderClaim::answerConnection);
    server_.listen(serverName(folder));
}

FolderClaim::~FolderClaim() {
    server_.close();
    if (owner_) lock_.unlock();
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
    QLocalSocket socket;
    socket.connectToServer(serverName(folder_));
    if (!socket.waitForConnected(answerTimeoutMs)) return false;
    socket.write(showRequest);
    if (!socket.waitForBytesWritten(answerTimeoutMs)) return false;
    // The owner answers once it has taken the request.
    return socket.waitForReadyRead(answerTimeoutMs) && socket.readAll().startsWith("ok");
}

void FolderClaim::answerConnection() {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (!socket->canReadLine()) return;
            if (socket->readLine() == showRequest) {
                Q_EMIT showRequested();
                socket->write("ok\n");
            }
            socket->disconnectFromServer();
        });
    }
}
