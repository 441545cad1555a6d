// The real program killed at random moments of its shut-down saves: each file stays whole.
#include "program_run.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace robustness;

namespace {

class CrashSafety : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exe;
    // In the order the shut-down saves them. The address book is never opened, so the shut-down
    // leaves its hand-written file as it is.
    const Variant inputs[3] = {settings(), body(3000), unopened(addressBook(20000))};

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const auto installed = installProgram(folder.path());
        ASSERT_TRUE(installed);
        exe = *installed;
    }

    void prepare() {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(writeFile(folder.filePath(savedFiles[i]), inputs[i].handWritten));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Starts the program and gives it time to finish its start-up, so that SIGTERM finds it
    // running and goes straight to the shut-down saves.
    bool startAndSettle(QProcess& p) {
        if (!start(p, exe, environment()) || !waitForQuitHandlers(p, 10000)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        return p.state() == QProcess::Running;
    }
    static constexpr int settleMs = 250;

    // One whole shut-down on SIGTERM; how long it took from the signal to the end, in µs.
    qint64 cleanRun() {
        QProcess p;
        if (!startAndSettle(p)) {
            ADD_FAILURE() << "the program did not come up";
            return 0;
        }
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(p.processId()), SIGTERM);
        EXPECT_TRUE(p.waitForFinished(20000));
        const qint64 took = clock.nsecsElapsed() / 1000;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(readFile(folder.filePath(savedFiles[i])), inputs[i].rewritten)
                << savedFiles[i].toStdString() << " after a clean shut-down";
        return took;
    }
};

TEST_F(CrashSafety, EverySavedFileIsTheOldOrTheNewOneWhereverTheKillLands) {
    // Clean shut-downs first: they prove the inputs are rewritten, and measure how long the saves
    // take, so the kills can be spread over that span.
    std::vector<qint64> clean;
    for (int i = 0; i < 3; ++i) {
        prepare();
        clean.push_back(cleanRun());
    }
    ASSERT_FALSE(HasFailure());
    std::sort(clean.begin(), clean.end());
    const qint64 span = clean[1] * 5 / 4;

    std::mt19937 random(20261222);
    std::uniform_int_distribution<qint64> delay(0, span);
    int allOld = 0, mixed = 0, allNew = 0, endedFirst = 0;
    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        prepare();
        QProcess p;
        ASSERT_TRUE(startAndSettle(p)) << "the program did not come up";
        // A handle that names this process even once it has ended and been reaped, so the late
        // SIGKILL can never reach another process that took its number.
        const int handle = int(::syscall(SYS_pidfd_open, pid_t(p.processId()), 0));
        ASSERT_GE(handle, 0) << "no process handle";
        ::syscall(SYS_pidfd_send_signal, handle, SIGTERM, nullptr, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0);
        ::close(handle);
        ASSERT_TRUE(p.waitForFinished(20000));
        if (p.exitStatus() == QProcess::NormalExit) ++endedFirst;

        bool isNew[3] = {};
        for (int i = 0; i < 3; ++i) {
            const auto bytes = readFile(folder.filePath(savedFiles[i]));
            ASSERT_TRUE(bytes) << savedFiles[i].toStdString() << " is gone";
            isNew[i] = *bytes == inputs[i].rewritten;
            ASSERT_TRUE(isNew[i] || *bytes == inputs[i].handWritten)
                << savedFiles[i].toStdString() << " is neither the old nor the new file ("
                << bytes->size() << " bytes)";
        }
        // The saves run one after the other, so a later file is new only when the earlier are.
        EXPECT_TRUE(isNew[0] || !isNew[1]) << "the body was saved before the settings";
        const int newCount = isNew[0] + isNew[1];
        (newCount == 0 ? allOld : newCount == 2 ? allNew : mixed)++;

        for (const QString& name :
             otherEntries(folder.path(), QStringList(savedFiles) << "korinto"
                                                                 << "korinto.lock"))
            EXPECT_TRUE(isInterruptedSave(name)) << "unexpected file left: " << name.toStdString();
    }
    const qsizetype leftovers =
        otherEntries(folder.path(), QStringList(savedFiles) << "korinto"
                                                            << "korinto.lock")
            .size();
    std::cout << "[ rounds   ] kills spread over " << span / 1000.0 << " ms: " << allOld
              << " before any save, " << mixed << " between saves, " << allNew
              << " after the last save (" << endedFirst << " ended before the kill); " << leftovers
              << " temporary files left behind\n";

    // What the kills left behind does not disturb the next start.
    prepare();
    cleanRun();
}

} // namespace
