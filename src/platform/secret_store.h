// The desktop's secret store (the Secret Service of GNOME Keyring, or KWallet).
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace secretstore {

enum class Status { Found, NotFound, Unavailable };

struct Entry {
    Status status = Status::Unavailable;
    QByteArray data;
};

// The store answers on the event loop; each callback runs once, unless context is gone first.
void readLater(const QString& key, QObject* context, std::function<void(const Entry&)> done);
// done gets whether the store kept the data.
void writeLater(const QString& key, const QByteArray& data, QObject* context,
                std::function<void(bool)> done);
void removeLater(const QString& key);

// Waits for the answer, taking no user input meanwhile (the store may show an unlock dialog of
// its own). Unavailable when no store answers.
Entry read(const QString& key);

} // namespace secretstore
