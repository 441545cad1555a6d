// Secret store jobs run to their end on a local event loop.
#include "platform/secret_store.h"

#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace secretstore {
namespace {

const QString service = QStringLiteral("Korinto");

// Long enough for the user to answer the store's unlock dialog.
constexpr int answerLimitMs = 120000;

// Runs a job and answers whether it finished in time; the job is deleted later either way.
bool run(QKeychain::Job* job) {
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(answerLimitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (finished) {
        job->deleteLater();
    } else {
        job->setAutoDelete(true); // goes when it ends at last
    }
    return finished;
}

bool unavailable(QKeychain::Error e) {
    return e != QKeychain::NoError && e != QKeychain::EntryNotFound;
}

} // namespace

Entry read(const QString& key) {
    auto* job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    Entry out;
    if (!run(job)) return out;
    if (job->error() == QKeychain::EntryNotFound) {
        out.status = Status::NotFound;
    } else if (!unavailable(job->error())) {
        out.status = Status::Found;
        out.data = job->binaryData();
    }
    return out;
}

bool write(const QString& key, const QByteArray& data) {
    auto* job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setBinaryData(data);
    return run(job) && job->error() == QKeychain::NoError;
}

bool remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return run(job) && !unavailable(job->error());
}

} // namespace secretstore
