// The SMTP login: user name and password kept in the desktop's secret store under the server text
// and the own address, or for this run only where no store answers. Whether a login is used at all
// is whether an entry exists: the settings file knows nothing of it.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QObject;

namespace maillogin {

struct Login {
    QString user;
    QString password;
};

// The store's key for a server text and an own address (blanks around either dropped).
QString keyFor(const QString& server, const QString& address);

struct Found {
    std::optional<Login> login; // nothing: no login for this server and address
    bool storeAnswered = true;  // false: no secret store, the login lasts for this run only
};

// Answers on the event loop, unless context is gone first.
void findLater(const QString& server, const QString& address, QObject* context,
               std::function<void(const Found&)> done);
// Waits for the answer, taking no user input meanwhile.
Found find(const QString& server, const QString& address);
// Keeps the login: at once for this run, and in the secret store when it takes it (the copy of
// this run is dropped then).
void keep(const QString& server, const QString& address, const Login& login);
// No login for this server and address any more.
void forget(const QString& server, const QString& address);

} // namespace maillogin
