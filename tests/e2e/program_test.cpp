// The real executable, run as a user runs it: from its own folder, ended by the system.
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs a copy of the executable from a temporary folder and compares the settings and body files
// it leaves there byte for byte. A test writes its files first, then runUntilSignal starts the
// program, optionally looks at it, sends a signal and demands a clean exit, after which the files
// are read back. The caption test also starts an X server of its own through VirtualDisplay and
// reads the shown titles with windowTitles.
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
        // The marker keeps a file that was never written apart from one written empty when a
        // comparison fails.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Starts the program, lets it come up, then ends it with a signal as the system would.
    // whileRunning, when given, looks at the running program first.
    void runUntilSignal(int sig, const QString& display = QString(),
                        const std::function<void()>& whileRunning = {}) {
        // Two tries, with 1.5 and then 5 seconds to come up. Only a program killed by the signal
        // gets the second; any other failure ends the helper at once.
        for (int settle : {1500, 5000}) {
            QProcess p;
            p.setWorkingDirectory(QDir::rootPath()); // the program must find its files itself
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Without a display name Qt draws offscreen, so those tests need no X server. With one
            // the xcb platform is named, so a platform set in the caller's environment has no say.
            env.insert("QT_QPA_PLATFORM", display.isEmpty() ? "offscreen" : "xcb");
            if (!display.isEmpty()) env.insert("DISPLAY", display);
            p.setProcessEnvironment(env);
            p.start(exe, {});
            ASSERT_TRUE(p.waitForStarted(10000));
            QThread::msleep(settle);
            // Comes before the signal, while the window is still there. It may run once per try,
            // so the callback should replace its result, not add to it.
            if (whileRunning && p.state() == QProcess::Running) whileRunning();
            ::kill(static_cast<pid_t>(p.processId()), sig);
            ASSERT_TRUE(p.waitForFinished(20000)) << "the program did not end on the signal";
            // A signal the program handles ends in a normal exit, which must then have code 0. One
            // that kills it outright is reported as a crash and leads to the next try.
            if (p.exitStatus() == QProcess::NormalExit) {
                EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
                return;
            }
            // Killed before its handlers were in place: give it longer to start.
        }
        FAIL() << "the program did not shut down cleanly on the signal";
    }
};

TEST_F(Program, FirstRunWritesAnEmptyBodyAndTheSettingsFileOnSigterm) {
    runUntilSignal(SIGTERM);
    EXPECT_EQ(read("korinto.dat"), QByteArray("\r\n"));
    const QByteArray ini = read("korinto.ini");
    const QList<QByteArray> lines = ini.split('\n');
    // Splitting after the last line feed leaves an empty piece, hence 37 for 36 lines: a header, a
    // blank line and 17 pairs of key and value.
    ASSERT_EQ(lines.size(), 37) << ini.toStdString(); // 36 lines, each ending in CR LF
    for (int i = 0; i < 36; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << "line " << i + 1;
    EXPECT_EQ(lines[0], "Korinto ver 3.1\r");
    // The value of [WindowState]. The position and size in the eight lines after it are not
    // compared; the check below resumes at [Terminal].
    EXPECT_EQ(lines[3], "0\r");
    EXPECT_TRUE(
        ini.endsWith("[Terminal]\r\nNoLimit\r\n[intMaxString]\r\n250\r\n[Enter]\r\nFalse\r\n"
                     "[SMTP Server]\r\n\r\n[Mail Address]\r\n\r\n[Name]\r\n\r\n"
                     "[Mail Subject]\r\n\r\n[Log Output]\r\nFalse\r\n[Log Date]\r\n0\r\n"
                     "[Log Address]\r\n0\r\n[Log Subject]\r\n0\r\n[Log Message]\r\n0\r\n"));
}

// An X server of the test's own, so the window's caption can be read as a desktop shows it.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // Leaves the name empty, which the test takes as the sign to skip.
        if (QStandardPaths::findExecutable("Xvfb").isEmpty()) return;
        // The process number spreads the first try over 90 to 389, so test processes running side
        // by side seldom meet. With process 1234 it is 90 + 34 = 124, then 131, 138 and so on.
        for (int n = 90 + int(QCoreApplication::applicationPid() % 300); n < 1000; n += 7) {
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))) continue;
            server_.start("Xvfb", {QStringLiteral(":%1").arg(n), "-screen", "0", "1280x1024x24",
                                   "-nolisten", "tcp"});
            server_.waitForStarted(5000);
            for (int i = 0; i < 100 && server_.state() == QProcess::Running; ++i) {
                // The socket shows that the server takes connections. The name is set only now, so
                // a name that is not empty means a server ready for use.
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    name_ = QStringLiteral(":%1").arg(n);
                    return;
                }
                QThread::msleep(50);
            }
            // One QProcess holds one server, so this one must be gone before the next number is
            // tried.
            server_.kill();
            server_.waitForFinished();
        }
    }
    ~VirtualDisplay() {
        if (server_.state() == QProcess::NotRunning) return;
        // A request to end rather than a kill lets the server remove its lock file and socket,
        // which would otherwise make this number look taken.
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

// The title of every shown window of that name on the display, as the desktop reads it.
QStringList windowTitles(const QString& display, const QString& pattern) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    // xprop prints text beyond ASCII as readable UTF-8 only under a UTF-8 locale; the Japanese
    // part of the caption depends on it.
    env.insert("LC_ALL", "C.UTF-8");
    QProcess search;
    search.setProcessEnvironment(env);
    search.start("xdotool", {"search", "--onlyvisible", "--name", pattern});
    search.waitForFinished(10000);
    QStringList titles;
    // xdotool prints one window id per line, and the last line feed leaves an empty piece to skip.
    for (const QByteArray& id : search.readAllStandardOutput().split('\n')) {
        if (id.trimmed().isEmpty()) continue;
        QProcess prop;
        prop.setProcessEnvironment(env);
        prop.start("xprop", {"-id", QString::fromLatin1(id.trimmed()), "_NET_WM_NAME"});
        prop.waitForFinished(10000);
        // _NET_WM_NAME(UTF8_STRING) = "title"
        const QString line = QString::fromUtf8(prop.readAllStandardOutput()).trimmed();
        const qsizetype quote = line.indexOf(u'"');
        // Takes what lies between the outer quotes: in x = "ab" the size is 8 and the quote is at
        // 4, so mid(5, 2) gives ab. A window without the property has no quotes and is left out.
        if (quote >= 0 && line.endsWith(u'"'))
            titles << line.mid(quote + 1, line.size() - quote - 2);
    }
    return titles;
}

TEST_F(Program, APreparedSettingsFileShowsInTheCaptionAndSurvivesByteForByte) {
    VirtualDisplay display;
    if (display.name().isEmpty()) GTEST_SKIP() << "no X server to show the window on";
    if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("xprop").isEmpty())
        GTEST_SKIP() << "xdotool and xprop read the caption";
    // The placement is in twips. At 96 dots per inch a pixel is 15 of them, so 1500, 3000, 4800
    // and 7200 are 100, 200, 320 and 480 whole pixels, and rounding cannot change the file.
    const QByteArray ini = sjis(QStringLiteral(
        "Korinto ver 3.1\r\n\r\n[WindowState]\r\n0\r\n[Top]\r\n1500\r\n[Left]\r\n3000\r\n"
        "[Height]\r\n4800\r\n[Width]\r\n7200\r\n[Terminal]\r\ni-mode\r\n[intMaxString]\r\n250\r\n"
        "[Enter]\r\nTrue\r\n[SMTP Server]\r\nsmtp.example.jp\r\n[Mail Address]\r\nme@example.jp\r\n"
        "[Name]\r\n山田 太郎\r\n[Mail Subject]\r\n件名ｱｲｳ\r\n[Log Output]\r\nTrue\r\n"
        "[Log Date]\r\n1\r\n[Log Address]\r\n0\r\n[Log Subject]\r\n1\r\n[Log Message]\r\n0\r\n"));
    write("korinto.ini", ini);
    QStringList titles;
    runUntilSignal(SIGTERM, display.name(),
                   [&] { titles = windowTitles(display.name(), "^Korinto"); });
    // Comparing the whole list also demands that just one visible window has a title starting with
    // Korinto.
    EXPECT_EQ(titles, QStringList({QStringLiteral("Korinto for i-mode(500Bytesまで)")}));
    EXPECT_EQ(read("korinto.ini"), ini);
}

TEST_F(Program, RestoresAPreparedBodyExactlyAcrossSighupAndSigint) {
    // Holds a wave dash, half-width katakana, an extension kanji and an empty line, which a slip
    // in decoding, encoding or line handling would change.
    const QByteArray body = sjis(QStringLiteral("件名なし〜\r\n\r\nｱｲｳ 髙橋\r\nlast\r\n"));
    write("korinto.dat", body);
    runUntilSignal(SIGHUP);
    EXPECT_EQ(read("korinto.dat"), body);
    // Starts from the file the first run saved, so a change that builds up with each load and
    // save, such as one more line break, would show here.
    runUntilSignal(SIGINT);
    EXPECT_EQ(read("korinto.dat"), body);
}

} // namespace
