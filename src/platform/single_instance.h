// One program per folder: a lock file in the folder, and a local socket named after it through
// which a second start asks the running program to show its window.
#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

class FolderClaim : public QObject {
    Q_OBJECT
public:
    // Tries to take the folder for this run. A lock left by a program that no longer runs (killed,
    // crashed) is taken over: the lock is the system's own on the lock file, which ends with the
    // process that held it.
    explicit FolderClaim(const QString& folder);
    ~FolderClaim() override;

    // Whether this run holds the folder.
    bool isOwner() const { return owner_; }

    // From a run that does not hold the folder: asks the one that does to show its window.
    // False when it did not answer.
    bool askOwnerToShow() const;

    // The socket's name for a folder: the same folder always gives the same name.
    static QString serverName(const QString& folder);

Q_SIGNALS:
    // Another start in the same folder wants this run's window in front.
    void showRequested();

private:
    // Takes the lock on the folder's lock file; false when another run holds it.
    bool lock();
    void listen();
    void answerConnection();
    // Reads what has arrived into the connection's own buffer; answers once the line is whole.
    void readRequest(int client, QSocketNotifier* notifier, QByteArray& received);

    QString folder_;
    QString lockPath_;
    int lockFile_ = -1;
    int server_ = -1;
    bool owner_ = false;
};
