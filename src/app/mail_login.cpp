// The login's entry: a small JSON object in the secret store, or in memory for this run.
#include "app/mail_login.h"

#include "platform/secret_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace maillogin {
namespace {

// Logins the secret store has not taken (yet); never written anywhere.
QHash<QString, Login>& runOnly() {
    static QHash<QString, Login> logins;
    return logins;
}

Found found(const QString& key, const secretstore::Entry& entry) {
    Found out;
    out.storeAnswered = entry.status != secretstore::Status::Unavailable;
    if (const auto it = runOnly().constFind(key); it != runOnly().cend()) {
        out.login = *it;
    } else if (entry.status == secretstore::Status::Found) {
        const QJsonObject o = QJsonDocument::fromJson(entry.data).object();
        if (o.contains(QLatin1String("user")))
            out.login = Login{o.value(QLatin1String("user")).toString(),
                              o.value(QLatin1String("password")).toString()};
    }
    return out;
}

} // namespace

QString keyFor(const QString& server, const QString& address) {
    return QStringLiteral("smtp %1 %2").arg(server.trimmed(), address.trimmed());
}

void findLater(const QString& server, const QString& address, QObject* context,
               std::function<void(const Found&)> done) {
    const QString key = keyFor(server, address);
    secretstore::readLater(key, context, [key, done = std::move(done)](const auto& entry) {
        done(found(key, entry));
    });
}

Found find(const QString& server, const QString& address) {
    const QString key = keyFor(server, address);
    return found(key, secretstore::read(key));
}

void keep(const QString& server, const QString& address, const Login& login) {
    const QString key = keyFor(server, address);
    runOnly().insert(key, login);
    QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("user"), login.user},
                                                {QStringLiteral("password"), login.password}})
                          .toJson(QJsonDocument::Compact);
    secretstore::writeLater(key, data, QCoreApplication::instance(), [key, login](bool stored) {
        const auto it = runOnly().constFind(key);
        // Unless a later change took its place, the store's copy is the one from now on.
        if (stored && it != runOnly().cend() && it->user == login.user &&
            it->password == login.password)
            runOnly().remove(key);
    });
    data.fill('\0');
}

void forget(const QString& server, const QString& address) {
    const QString key = keyFor(server, address);
    runOnly().remove(key);
    secretstore::removeLater(key);
}

} // namespace maillogin
