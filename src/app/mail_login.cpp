// The login's entry: a small JSON object in the secret store, or in memory for this run; and the
// file that names the entries kept in the store.
#include "app/mail_login.h"

#include "app/app_state.h"
#include "app/saving.h"
#include "platform/codepage.h"
#include "platform/secret_store.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace maillogin {
namespace {

// A login the secret store has not taken (yet); never written anywhere.
struct RunOnlyLogin {
    Login login;
    bool storeRefused = false; // the store did not take it: it lasts for this run
};

QHash<QString, RunOnlyLogin>& runOnly() {
    static QHash<QString, RunOnlyLogin> logins;
    return logins;
}

QString keptLoginsPath() {
    return appFilePath(QLatin1String(keptLoginsFile));
}

// A key as the file holds it, in code page 932: a key with a character it lacks still finds its
// own line (at worst it shares it with another, which costs one needless question to the store).
QString asWritten(const QString& key) {
    return cp932::decode(cp932::encode(key));
}

// A missing, unreadable or damaged file names no login.
QStringList keptKeys() {
    const auto bytes = readKeptFile(keptLoginsPath());
    if (!bytes) return {};
    return textfile::splitLines(cp932::decode(*bytes));
}

bool isKept(const QString& key) {
    return keptKeys().contains(asWritten(key));
}

// Names the key in the file or drops it; false when the file could not be changed.
bool markKept(const QString& key, bool kept) {
    QStringList keys = keptKeys();
    const QString line = asWritten(key);
    if (keys.contains(line) == kept) return true;
    if (kept) {
        keys.append(line);
    } else {
        keys.removeAll(line);
    }
    keys.removeAll(QString());
    const QString path = keptLoginsPath();
    // No login kept, no file: the folder looks as it did before the first one.
    if (keys.isEmpty() && QFile::remove(path)) return true;
    return saveOrReport(path, textfile::encodeLines(keys));
}

bool sameLogin(const Login& a, const Login& b) {
    return a.user == b.user && a.password == b.password;
}

Found fromRunOnly(const RunOnlyLogin& kept) {
    Found out;
    out.login = kept.login;
    out.thisRunOnly = kept.storeRefused;
    return out;
}

Found fromStore(const secretstore::Entry& entry) {
    Found out;
    switch (entry.status) {
    case secretstore::Status::Found: {
        const QJsonObject o = QJsonDocument::fromJson(entry.data).object();
        if (o.contains(QLatin1String("user")))
            out.login = Login{o.value(QLatin1String("user")).toString(),
                              o.value(QLatin1String("password")).toString()};
        break;
    }
    case secretstore::Status::NotFound: // the user cleared it from the store: no login
        break;
    case secretstore::Status::Unavailable:
    case secretstore::Status::Silent:
        out.storeFailed = true;
        break;
    }
    return out;
}

void answerLater(QObject* context, std::function<void(const Found&)> done, Found found) {
    QMetaObject::invokeMethod(
        context, [done = std::move(done), found = std::move(found)] { done(found); },
        Qt::QueuedConnection);
}

} // namespace

QString keyFor(const QString& server, const QString& address) {
    return QStringLiteral("smtp %1 %2").arg(server.trimmed(), address.trimmed());
}

void findLater(const QString& server, const QString& address, QObject* context,
               std::function<void(const Found&)> done) {
    const QString key = keyFor(server, address);
    if (const auto it = runOnly().constFind(key); it != runOnly().cend())
        return answerLater(context, std::move(done), fromRunOnly(*it));
    // Never kept: the store is not asked, so a locked one shows no unlock dialog.
    if (!isKept(key)) return answerLater(context, std::move(done), Found{});
    secretstore::readLater(key, context, [key, done = std::move(done)](const auto& entry) {
        // A login typed meanwhile is newer than the store's.
        if (const auto it = runOnly().constFind(key); it != runOnly().cend())
            return done(fromRunOnly(*it));
        done(fromStore(entry));
    });
}

void checkStoreLater(const QString& server, const QString& address, QObject* context,
                     std::function<void(bool answers)> done) {
    secretstore::readLater(keyFor(server, address), context,
                           [done = std::move(done)](const secretstore::Entry& entry) {
                               done(entry.status == secretstore::Status::Found ||
                                    entry.status == secretstore::Status::NotFound);
                           });
}

void keep(const QString& server, const QString& address, const Login& login) {
    const QString key = keyFor(server, address);
    runOnly().insert(key, {login, false});
    QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("user"), login.user},
                                                {QStringLiteral("password"), login.password}})
                          .toJson(QJsonDocument::Compact);
    secretstore::writeLater(key, data, QCoreApplication::instance(), [key, login](bool stored) {
        const auto it = runOnly().constFind(key);
        if (it == runOnly().cend()) {
            // Forgotten while the store took it: the store's copy goes too.
            if (stored) secretstore::removeLater(key);
            return;
        }
        // A later login took its place; its own write settles it.
        if (!sameLogin(it->login, login)) return;
        // The store's copy is the one from now on, once the file names it.
        if (stored && markKept(key, true)) {
            runOnly().remove(key);
        } else if (const auto still = runOnly().find(key); still != runOnly().end()) {
            still->storeRefused = true;
        }
    });
    // A store that has not taken it in time may still do so later (an unlock dialog left open);
    // until then the login counts as this run's.
    QTimer::singleShot(secretstore::answerLimit(), QCoreApplication::instance(), [key, login] {
        if (const auto it = runOnly().find(key);
            it != runOnly().end() && sameLogin(it->login, login))
            it->storeRefused = true;
    });
    data.fill('\0');
}

void forget(const QString& server, const QString& address) {
    const QString key = keyFor(server, address);
    runOnly().remove(key);
    // The store is asked only about an entry it holds; one still on its way is removed when the
    // store has taken it (above).
    if (!isKept(key)) return;
    markKept(key, false);
    secretstore::removeLater(key);
}

} // namespace maillogin
