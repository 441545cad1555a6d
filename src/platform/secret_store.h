// The desktop's secret store (the Secret Service of GNOME Keyring, or KWallet), waited for.
#pragma once

#include <QByteArray>
#include <QString>

namespace secretstore {

enum class Status { Found, NotFound, Unavailable };

struct Entry {
    Status status = Status::Unavailable;
    QByteArray data;
};

// Each call waits for the store's answer, taking no user input meanwhile (the store may show a
// dialog of its own to unlock itself). Unavailable when no store answers.
Entry read(const QString& key);
// False when the store did not keep it.
bool write(const QString& key, const QByteArray& data);
// True when the entry is gone (or was never there).
bool remove(const QString& key);

} // namespace secretstore
