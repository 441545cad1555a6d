// One SMTP submission over libcurl on a thread of its own: envelope, prepared message bytes, login,
// and the time limits, which a watchdog on the waiting thread enforces.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <memory>
#include <string>

namespace smtp {

struct TimeLimits {
    long connectMilliseconds = 15000; // the TCP connection, and each TLS handshake
    long replyMilliseconds = 60000;   // any one server reply (greeting and QUIT included)
    long wholeMilliseconds = 300000;  // the whole send
};

struct Submission {
    std::string url; // from mailaddr::submissionUrl
    QString from;
    QStringList to;
    QByteArray message; // CR LF lines; libcurl dot-stuffs them
    // With a user name, TLS is required before anything else and the login is sent over it.
    QByteArray user;
    QByteArray password;
    std::string certificateAuthorities; // a CA file instead of the system's; empty for those
};

// Why a send failed, as far as the user can act on it.
enum class Failure {
    None,
    Connect,         // no TCP connection (or name resolution failed)
    NoReply,         // the server went silent, or the whole send took too long
    Certificate,     // the server's certificate could not be verified
    Tls,             // the TLS handshake failed or took too long
    TlsNotOffered,   // a login needs TLS and the server offers no STARTTLS
    StartTlsRefused, // the server offered STARTTLS and then refused it
    Login,           // the server refused the user name or password
    Refused,         // the server refused the sender, a recipient or the message
    Dropped,         // the connection broke off
    Abandoned,       // the program is ending
    Other,
};

// Where in the dialogue the last reply came: what the server answered.
enum class Step {
    Greeting,  // the server's first words
    Hello,     // EHLO or HELO
    StartTls,  // STARTTLS
    Login,     // AUTH and its answers
    Sender,    // MAIL FROM
    Recipient, // RCPT TO, one recipient at a time
    Data,      // the DATA command
    Message,   // the message itself, up to its closing dot
};

struct Outcome {
    int curlCode = 0; // CURLE_OK when the server accepted the message after DATA
    Failure failure = Failure::None;
    Step step = Step::Greeting; // where the last reply came
    int replyCode = 0;          // the server's last reply code, 0 when there was none
    std::string replyText;      // the server's last reply, every line of it, joined by LF
    std::string recipient;      // the address of the RCPT TO that the last reply answered
    std::string error;          // libcurl's own words
};

class Transfer {
public:
    // Starts the transfer at once. The password is wiped from the submission when it ends.
    Transfer(Submission submission, const TimeLimits& limits);
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Waits for the end, blocking the calling thread; enforces the limits meanwhile.
    Outcome wait();
    // Ends the transfer from the waiting thread's side, within a fraction of a second.
    void abandon();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

// libcurl's read callback over message bytes; its userdata is a MessageReader.
struct MessageReader {
    const QByteArray* data;
    qsizetype offset = 0;
};
size_t readMessage(char* buffer, size_t size, size_t count, void* userdata);

} // namespace smtp
