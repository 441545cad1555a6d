// The plainest window a user could write with instead: a QMainWindow holding only a
// QPlainTextEdit, of the given size, in the fonts Korinto uses, with the given text.
// Arguments: bare_arguments.h.
// SIGTERM ends it as a desktop's close would: the window goes and the event loop returns.
#include "bare_arguments.h"

#include <QApplication>
#include <QFont>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalled[2] = {-1, -1};
void onTerm(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalled[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString family = QStringLiteral("IPAPGothic");
    QApplication::setFont(QFont(family, 9));
    const auto [size, at, body] = benchpeer::bareArguments();

    QMainWindow window;
    auto* edit = new QPlainTextEdit;
    edit->setFont(QFont(family, 12));
    edit->setPlainText(body);
    window.setCentralWidget(edit);
    window.resize(size);
    if (at.x() >= 0) window.move(at);
    window.show();
    edit->setFocus();

    if (socketpair(AF_UNIX, SOCK_STREAM, 0, signalled) != 0) return 1;
    QSocketNotifier term(signalled[0], QSocketNotifier::Read);
    QObject::connect(&term, &QSocketNotifier::activated, &window, [&window] { window.close(); });
    std::signal(SIGTERM, onTerm);
    return app.exec();
}
