// The real executable, run as a user runs it: from its own folder, ended by the system.
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

class Program : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exe;

    void SetUp() override {
        exe = folder.filePath("korinto");
        ASSERT_TRUE(QFile::copy(KORINTO_EXE, exe));
    }

    QByteArray read(const QString& name) {
        QFile f(folder.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Starts the program, lets it come up, then ends it with a signal as the system would.
    void runUntilSignal(int sig) {
        for (int settle : {1500, 5000}) {
            QProcess p;
            p.setWorkingDirectory(QDir::rootPath()); // the program must find its files itself
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            p.setProcessEnvironment(env);
            p.start(exe, {});
            ASSERT_TRUE(p.waitForStarted(10000));
            QThread::msleep(settle);
            ::kill(static_cast<pid_t>(p.processId()), sig);
            ASSERT_TRUE(p.waitForFinished(20000)) << "the program did not end on the signal";
            if (p.exitStatus() == QProcess::NormalExit) {
                EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
                return;
            }
            // Killed before its handlers were in place: give it longer to start.
        }
        FAIL() << "the program did not shut down cleanly on the signal";
    }
};

TEST_F(Program, FirstRunWritesAnEmptyBodyOnSigterm) {
    runUntilSignal(SIGTERM);
    EXPECT_EQ(read("korinto.dat"), QByteArray("\r\n"));
}

TEST_F(Program, RestoresAPreparedBodyExactlyAcrossSighupAndSigint) {
    const QByteArray body = sjis(QStringLiteral("件名なし〜\r\n\r\nｱｲｳ 髙橋\r\nlast\r\n"));
    write("korinto.dat", body);
    runUntilSignal(SIGHUP);
    EXPECT_EQ(read("korinto.dat"), body);
    runUntilSignal(SIGINT);
    EXPECT_EQ(read("korinto.dat"), body);
}

} // namespace
