// A self-pipe carries the signal from the handler to the event loop.
#include "platform/quit_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace quitsignals {
namespace {

int pipeFds[2] = {-1, -1};

void handler(int) {
    const char byte = 1;
    [[maybe_unused]] auto n = ::write(pipeFds[1], &byte, 1);
}

} // namespace

void install(std::function<void()> onQuit) {
    if (pipeFds[0] >= 0) return;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier =
        new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [onQuit = std::move(onQuit)] {
        char buffer[64];
        while (::read(pipeFds[0], buffer, sizeof(buffer)) > 0) {
        }
        onQuit();
    });
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &action, nullptr);
}

void whenOutermost(QObject* context, std::function<void()> step) {
    // The program's own loop is level 1 (0 where no loop runs, as in tests); a nested loop being
    // closed returns within a few turns, so a short poll costs nothing and cannot spin.
    auto* poll = new QTimer(context);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, step = std::move(step)] {
        if (QThread::currentThread()->loopLevel() > 1) return;
        poll->stop();
        poll->deleteLater();
        step();
    });
    poll->start();
}

} // namespace quitsignals
