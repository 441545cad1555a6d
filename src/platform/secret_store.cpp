// Secret store jobs over QtKeychain, each answered once and within a time limit.
#include "platform/secret_store.h"

#include <QTimer>
#include <memory>
#include <qt6keychain/keychain.h>
#include <utility>

namespace secretstore {
namespace {

const QString service = QStringLiteral("Korinto");

// Long enough for a store that is merely slow to wake, short enough that a send does not seem to
// hang: the user sees the failure and its reason instead.
constexpr std::chrono::milliseconds programAnswerLimit{10000};
std::chrono::milliseconds testAnswerLimit{0};

bool storeFailed(QKeychain::Error e) {
    return e != QKeychain::NoError && e != QKeychain::EntryNotFound;
}

template <typename Job> Job* newJob(const QString& key) {
    auto* job = new Job(service);
    job->setInsecureFallback(false); // never a file in the clear
    job->setKey(key);
    return job;
}

// The caller's callback, run by whichever comes first: the job's answer or the limit's end.
template <typename Answer> class AnswerOnce {
public:
    explicit AnswerOnce(std::function<void(Answer)> done)
        : done_(std::move(done)) {}
    void operator()(Answer answer) {
        if (!done_) return;
        const auto done = std::exchange(done_, nullptr);
        done(std::move(answer));
    }

private:
    std::function<void(Answer)> done_;
};

template <typename Answer>
std::shared_ptr<AnswerOnce<Answer>> answerWithin(QObject* context, std::function<void(Answer)> done,
                                                 Answer silence) {
    auto once = std::make_shared<AnswerOnce<Answer>>(std::move(done));
    QTimer::singleShot(answerLimit(), context, [once, silence] { (*once)(silence); });
    return once;
}

} // namespace

std::chrono::milliseconds answerLimit() {
    return testAnswerLimit.count() > 0 ? testAnswerLimit : programAnswerLimit;
}

void setAnswerLimit(std::chrono::milliseconds limit) {
    testAnswerLimit = limit;
}

void readLater(const QString& key, QObject* context, std::function<void(const Entry&)> done) {
    auto* job = newJob<QKeychain::ReadPasswordJob>(key);
    const auto answer = answerWithin<Entry>(context, std::move(done), Entry{Status::Silent, {}});
    QObject::connect(job, &QKeychain::Job::finished, context, [job, answer] {
        Entry out;
        if (job->error() == QKeychain::EntryNotFound) {
            out.status = Status::NotFound;
        } else if (!storeFailed(job->error())) {
            out.status = Status::Found;
            out.data = job->binaryData();
        }
        (*answer)(out);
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

} // namespace secretstore
