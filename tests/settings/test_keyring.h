// The test's own GNOME Keyring (with_secret_store.sh), locked and stopped on demand, so that any
// question put to it would hang.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <csignal>
#include <sys/types.h>

namespace testkeyring {

inline bool running() {
    return qEnvironmentVariable("KORINTO_TEST_SECRET_STORE") == "keyring";
}

// A method call on the private session bus; its printed reply, or nothing when it failed.
inline QString call(const QString& destination, const QString& path, const QString& method,
                    const QStringList& arguments) {
    QProcess p;
    p.start("dbus-send",
            QStringList{"--session", "--print-reply", "--dest=" + destination, path, method} +
                arguments);
    if (!p.waitForFinished(5000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The daemon that owns the Secret Service name, asked of the bus itself.
inline pid_t daemonProcess() {
    const QString reply =
        call("org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.GetConnectionUnixProcessID", {"string:org.freedesktop.secrets"});
    const auto match = QRegularExpression(QStringLiteral("uint32 (\\d+)")).match(reply);
    return match.hasMatch() ? pid_t(match.captured(1).toInt()) : 0;
}

// While it lasts, the keyring is locked (a question would want the unlock dialog) and its daemon
// is stopped (no answer comes at all).
class Silenced {
public:
    Silenced()
        : daemon_(daemonProcess()) {
        locked_ = !call("org.freedesktop.secrets", "/org/freedesktop/secrets",
                        "org.freedesktop.Secret.Service.Lock",
                        {"array:objpath:/org/freedesktop/secrets/collection/login"})
                       .isEmpty();
        stopped_ = daemon_ > 0 && ::kill(daemon_, SIGSTOP) == 0;
    }
    ~Silenced() {
        if (stopped_) ::kill(daemon_, SIGCONT);
    }
    Silenced(const Silenced&) = delete;
    Silenced& operator=(const Silenced&) = delete;
    bool active() const { return locked_ && stopped_; }

private:
    pid_t daemon_;
    bool locked_ = false;
    bool stopped_ = false;
};

} // namespace testkeyring
