// Test SMTP servers on 127.0.0.1, run by smtp_peer.py, and the reader of what they received.
#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class SmtpPeer {
public:
    // Debian's aiosmtpd keeping every message; with a certificate it offers STARTTLS. tls
    // "login" requires the login user/secret over STARTTLS, "implicit-login" over TLS from the
    // first byte.
    static std::unique_ptr<SmtpPeer> sink(const QString& certificate = QString(),
                                          const QString& tls = QString());
    // A scripted server failing in one way: refuse, silent, greeting_after_20s, mail451,
    // silent_after_mail, rcpt550, second_rcpt550, data554, silent_after_data, drop,
    // starttls454 (offers STARTTLS, then refuses it), login_without_starttls (offers AUTH only),
    // slow_implicit_tls (TLS from the first byte, the handshake held back 1.5 s and the greeting
    // 1.5 s after it).
    static std::unique_ptr<SmtpPeer> fault(const QString& mode);
    // A scripted server that gives its own reply at one step of the dialogue: greeting, mail,
    // rcpt (every recipient), rcpt2 (the second one only) or data_end. An LF in the reply
    // separates the lines of a reply of several.
    static std::unique_ptr<SmtpPeer> refusingAt(const QString& step, const QString& reply);
    ~SmtpPeer();

    int port() const { return port_; }
    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    bool started() const { return port_ > 0; }

    // Messages received so far, in order: the decoded reading of each.
    QList<QJsonObject> messages() const;
    // The raw bytes and the envelope (from, to, ehlo) of message n (from 1).
    QByteArray raw(int n) const;
    QJsonObject envelope(int n) const;
    // Everything the scripted server heard.
    QString heard() const;

private:
    SmtpPeer() = default;
    bool start(const QStringList& args);

    QProcess process_;
    QTemporaryDir dir_;
    int port_ = 0;
};
