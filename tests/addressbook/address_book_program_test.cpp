// The real executable keeps a prepared address book byte for byte across a start and a SIGTERM.
#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

namespace {

TEST(AddressBookProgram, PreparedBookSurvivesAStartAndASigterm) {
    QTemporaryDir folder;
    const QString exe = folder.filePath("korinto");
    ASSERT_TRUE(QFile::copy(KORINTO_EXE, exe));
    const QByteArray book = sjis(QStringLiteral("\"山田 太郎\",\"taro@example.jp\"\r\n"
                                                "\"Suzuki, Ichiro\",\" ichiro@example.jp \"\r\n"
                                                "\"〜ｶﾀｶﾅ①髙\",\"\"\r\n"
                                                "\"same@x\",\"same@x\"\r\n"));
    {
        QFile f(folder.filePath("address1.dat"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(book);
    }
    // A program killed before its signal handlers are in place gets a longer start.
    bool clean = false;
    for (int settle : {1500, 5000}) {
        QProcess p;
        p.setWorkingDirectory(QDir::rootPath());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(exe, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        QThread::msleep(settle);
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000)) << "the program did not end on the signal";
        if (p.exitStatus() == QProcess::NormalExit) {
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
            clean = true;
            break;
        }
    }
    ASSERT_TRUE(clean) << "the program did not shut down cleanly on the signal";
    QFile f(folder.filePath("address1.dat"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), book);
    // It really went through the shut-down that rewrites the book.
    EXPECT_TRUE(QFile::exists(folder.filePath("korinto.dat")));
}

} // namespace
