// One program per folder: a lock file in the folder, and a local socket named after it through
// which a second start asks the running program to show its window.
#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>

class QSocketNotifier;

class FolderClaim : public QObject {
    Q_OBJECT
public:
    enum class State {
        Owner,     // this run holds the folder
        HeldByRun, // another run holds it
        Unusable,  // something is in the lock file's place that this run may not take
    };

    // Tries to take the folder for this run. A lock left by a program that no longer runs (killed,
    // crashed) is taken over: the lock is the system's own on the lock file, which ends with the
    // process that held it.
    explicit FolderClaim(const QString& folder);
    ~FolderClaim() override;

    State state() const { return state_; }
    bool isOwner() const { return state_ == State::Owner; }
    QString lockPath() const { return lockPath_; }

    // From a run that does not hold the folder: asks the one that does to show its window,
    // waiting a few seconds for one that has locked the folder but is not listening yet. False
    // when it did not answer.
    bool askOwnerToShow() const;

    // The socket's name for a folder: the same folder always gives the same name. Empty when the
    // user has no private folder to keep it in.
    static QString serverName(const QString& folder);

Q_SIGNALS:
    // Another start in the same folder wants this run's window in front.
    void showRequested();

private:
    struct Conversation;

    State lock();
    void listen();
    void answerConnections();
    void readRequest(Conversation& conversation);
    void endConversation(Conversation& conversation);
    void resumeListening();

    QString folder_;
    QString lockPath_;
    int lockFile_ = -1;
    int server_ = -1;
    QString serverPath_;
    State state_ = State::Unusable;
    QSocketNotifier* listener_ = nullptr;
    // Brings the listener back after the process ran out of files to accept with.
    QTimer retryAccept_;
    QSet<int> clients_;
};
