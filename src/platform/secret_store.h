// The desktop's secret store (the Secret Service of GNOME Keyring, or KWallet).
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>

class QObject;

namespace secretstore {

// Silent: the store gave no answer within answerLimit() (a hung daemon, an unlock dialog left
// open); Unavailable: no store, or one that refused the question.
enum class Status { Found, NotFound, Unavailable, Silent };

struct Entry {
    Status status = Status::Unavailable;
    QByteArray data;
};

// How long a question waits for the store before it counts as unanswered.
std::chrono::milliseconds answerLimit();
// Test seam: a shorter wait; zero returns to the program's own.
void setAnswerLimit(std::chrono::milliseconds limit);

// The store answers on the event loop; each callback runs once, with Silent when the store has
// not answered within answerLimit(), unless context is gone first.
void readLater(const QString& key, QObject* context, std::function<void(const Entry&)> done);
// done gets whether the store kept the data, whenever the store answers (the user may take a
// while over its unlock dialog); it has no time limit.
void writeLater(const QString& key, const QByteArray& data, QObject* context,
                std::function<void(bool)> done);
void removeLater(const QString& key);

} // namespace secretstore
