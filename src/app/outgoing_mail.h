// One message to send, as the user typed it and as the settings name its sender and server.
#pragma once

#include "app/mail_login.h"

#include <QString>
#include <optional>

struct OutgoingMail {
    QString server;     // "host", "host:port" or "[IPv6]:port", blanks around it allowed
    QString recipients; // as typed: one or more addresses, ";" between them
    QString subject;
    QString body;          // CR LF between lines
    QString senderAddress; // blanks around it allowed
    QString senderName;
    // With a login, TLS is required before anything else; the password lives only as long as
    // the send needs it.
    std::optional<maillogin::Login> login;
};
