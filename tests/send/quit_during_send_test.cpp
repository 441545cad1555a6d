// The real program told to end while its send hangs: it ends within 2 s, and saves as always.
#include "../robustness/program_run.h"
#include "smtp_peer.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace robustness;

namespace {

// Starts the program against a peer that falls silent after MAIL, sends a quit signal while the
// send hangs, and checks the time taken, the exit and the saved files. waitFor polls a condition
// every 20 ms, testing it at least once, and is used to hold the signal back until the peer has
// heard MAIL FROM.
bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

TEST(QuitDuringSend, EachQuitSignalEndsAHungSendWithinTwoSecondsAndSaves) {
    // Each signal gets its own peer, folder and process, so nothing saved in one round can satisfy
    // the next.
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto peer = SmtpPeer::fault(QStringLiteral("silent_after_mail"));
        ASSERT_TRUE(peer->started());
        QTemporaryDir folder;
        const auto exe = installProgram(folder.path());
        ASSERT_TRUE(exe);
        Variant ini = settings();
        // The first text leads the program to the peer; the second must name it too, as the
        // shut-down saves the same server.
        for (QByteArray* bytes : {&ini.handWritten, &ini.rewritten})
            bytes->replace("smtp.example.jp", peer->server().toLatin1());
        const Variant body = robustness::body(3);
        ASSERT_TRUE(writeFile(folder.filePath("korinto.ini"), ini.handWritten));
        ASSERT_TRUE(writeFile(folder.filePath("korinto.dat"), body.handWritten));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_PLUGIN_PATH", KORINTO_SEND_PLUGIN_DIR);
        env.insert("QT_QPA_GENERIC_PLUGINS", "korintosendprobe");
        env.insert("KORINTO_SEND_NOTE", folder.filePath("pressed.txt"));
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(start(program, *exe, env));
        ASSERT_TRUE(waitForQuitHandlers(program, 10000));
        // A signal sent earlier could meet a program that isn't sending yet, and the test would
        // pass without a hung send.
        ASSERT_TRUE(waitFor([&] { return peer->heard().contains("MAIL FROM"); }, 15000))
            << "the send did not reach MAIL";

        QElapsedTimer took;
        took.start();
        ::kill(pid_t(program.processId()), signal);
        // The wait is longer than the limit below, so an end after 3 s fails with its measured
        // time instead of a bare timeout.
        ASSERT_TRUE(program.waitForFinished(5000));
        EXPECT_LT(took.elapsed(), 2000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(readFile(folder.filePath("korinto.ini")), ini.rewritten);
        EXPECT_EQ(readFile(folder.filePath("korinto.dat")), body.rewritten);
    }
}

} // namespace
