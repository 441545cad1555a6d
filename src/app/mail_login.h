// The SMTP login: user name and password kept in the desktop's secret store under the server text
// and the own address, or for this run only where no store takes it. Whether a login is used at
// all is whether one was kept: a small file beside the others names the store's entries (never a
// secret), so that the store is asked only for a login that was kept. The settings file knows
// nothing of it.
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

// The file in the program's folder that names the kept logins: one store key a line.
inline constexpr char keptLoginsFile[] = "korinto.login";

// The store's key for a server text and an own address (blanks around either dropped).
QString keyFor(const QString& server, const QString& address);

struct Found {
    std::optional<Login> login; // nothing: no login for this server and address
    // A login was kept, yet the store did not give it: none answers, or not in time.
    bool storeFailed = false;
    // The login is this run's copy only: the store did not take it.
    bool thisRunOnly = false;
};

// Answers on the event loop, unless context is gone first. The store is asked only when a login
// was kept for this server and address, and answers within its limit or counts as failed.
void findLater(const QString& server, const QString& address, QObject* context,
               std::function<void(const Found&)> done);
// Whether a store answers at all (for a login about to be typed); asks it whatever was kept.
void checkStoreLater(const QString& server, const QString& address, QObject* context,
                     std::function<void(bool answers)> done);
// Keeps the login: at once for this run, and in the secret store when it takes it (the copy of
// this run is dropped then).
void keep(const QString& server, const QString& address, const Login& login);
// No login for this server and address any more.
void forget(const QString& server, const QString& address);

} // namespace maillogin
