// The login's entry: a small JSON object in the secret store, or in memory for this run.
#include "app/mail_login.h"

#include "platform/secret_store.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace maillogin {
namespace {

// Logins the secret store could not take; never written anywhere.
QHash<QString, Login>& runOnly() {
    static QHash<QString, Login> logins;
    return logins;
}

std::optional<Login> parse(const QByteArray& data) {
    const QJsonObject o = QJsonDocument::fromJson(data).object();
    if (!o.contains(QLatin1String("user"))) return std::nullopt;
    return Login{o.value(QLatin1String("user")).toString(),
                 o.value(QLatin1String("password")).toString()};
}

} // namespace

QString keyFor(const QString& server, const QString& address) {
    return QStringLiteral("smtp %1 %2").arg(server.trimmed(), address.trimmed());
}

Found find(const QString& server, const QString& address) {
    const QString key = keyFor(server, address);
    Found out;
    const secretstore::Entry entry = secretstore::read(key);
    out.storeAnswered = entry.status != secretstore::Status::Unavailable;
    if (const auto it = runOnly().constFind(key); it != runOnly().cend()) {
        out.login = *it;
    } else if (entry.status == secretstore::Status::Found) {
        out.login = parse(entry.data);
    }
    return out;
}

bool keep(const QString& server, const QString& address, const Login& login) {
    const QString key = keyFor(server, address);
    QByteArray data = QJsonDocument(QJsonObject{{QStringLiteral("user"), login.user},
                                                {QStringLiteral("password"), login.password}})
                          .toJson(QJsonDocument::Compact);
    const bool stored = secretstore::write(key, data);
    data.fill('\0');
    if (stored) {
        runOnly().remove(key);
    } else {
        runOnly().insert(key, login);
    }
    return stored;
}

void forget(const QString& server, const QString& address) {
    const QString key = keyFor(server, address);
    runOnly().remove(key);
    secretstore::remove(key);
}

} // namespace maillogin
