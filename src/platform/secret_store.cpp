// Secret store jobs over QtKeychain.
#include "platform/secret_store.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <qt6keychain/keychain.h>

namespace secretstore {
namespace {

const QString service = QStringLiteral("Korinto");

// Long enough for the user to answer the store's unlock dialog.
constexpr int answerLimitMs = 120000;

bool storeFailed(QKeychain::Error e) {
    return e != QKeychain::NoError && e != QKeychain::EntryNotFound;
}

template <typename Job> Job* newJob(const QString& key) {
    auto* job = new Job(service);
    job->setInsecureFallback(false); // never a file in the clear
    job->setKey(key);
    return job;
}

} // namespace

void readLater(const QString& key, QObject* context, std::function<void(const Entry&)> done) {
    auto* job = newJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, context, [job, done = std::move(done)] {
        Entry out;
        if (job->error() == QKeychain::EntryNotFound) {
            out.status = Status::NotFound;
        } else if (!storeFailed(job->error())) {
            out.status = Status::Found;
            out.data = job->binaryData();
        }
        done(out);
    });
    job->start();
}

void writeLater(const QString& key, const QByteArray& data, QObject* context,
                std::function<void(bool)> done) {
    auto* job = newJob<QKeychain::WritePasswordJob>(key);
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished, context,
                     [job, done = std::move(done)] { done(job->error() == QKeychain::NoError); });
    job->start();
}

void removeLater(const QString& key) {
    newJob<QKeychain::DeletePasswordJob>(key)->start();
}

Entry read(const QString& key) {
    QEventLoop loop;
    std::optional<Entry> answer;
    readLater(key, &loop, [&](const Entry& e) {
        answer = e;
        loop.quit();
    });
    QTimer::singleShot(answerLimitMs, &loop, &QEventLoop::quit);
    if (!answer) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return answer.value_or(Entry{});
}

} // namespace secretstore
