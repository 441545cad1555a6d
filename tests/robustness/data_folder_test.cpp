// The real program where it may not write: a read-only folder sends its files to the user's data
// folder; files it cannot read are named and kept; one program runs per folder.
#include "program_run.h"

#include "app/mail_login.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace robustness;

namespace {

constexpr uid_t nobody = 65534;

// A folder of the test's own with the given owner and mode.
bool makeFolder(const QString& path, uid_t owner, mode_t mode) {
    if (!QDir().mkpath(path)) return false;
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), owner, owner) == 0 && ::chmod(p.constData(), mode) == 0;
}

bool giveTo(const QString& path, uid_t owner, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), owner, owner) == 0 && ::chmod(p.constData(), mode) == 0;
}

class ProgramFolder : public ::testing::Test {
protected:
    QTemporaryDir base;
    QString programFolder, dataHome, runtime, boxLog;
    QString exe;

    // The program, installed in a folder of its own; its user's folders under base.
    void install(uid_t programFolderOwner, mode_t programFolderMode) {
        ASSERT_TRUE(base.isValid());
        ASSERT_TRUE(giveTo(base.path(), 0, 0755));
        programFolder = base.filePath("program");
        dataHome = base.filePath("data");
        runtime = base.filePath("run");
        boxLog = base.filePath("boxes.jsonl");
        ASSERT_TRUE(makeFolder(programFolder, 0, 0755));
        ASSERT_TRUE(makeFolder(dataHome, nobody, 0755));
        ASSERT_TRUE(makeFolder(runtime, nobody, 0700));
        const auto installed = installProgram(programFolder);
        ASSERT_TRUE(installed);
        exe = *installed;
        ASSERT_TRUE(giveTo(exe, 0, 0755));
        ASSERT_TRUE(giveTo(programFolder, programFolderOwner, programFolderMode));
        QFile log(boxLog);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.close();
        ASSERT_TRUE(giveTo(boxLog, nobody, 0666));
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", dataHome);
        env.insert("XDG_DATA_HOME", dataHome);
        env.insert("XDG_RUNTIME_DIR", runtime);
        env.insert("QT_PLUGIN_PATH", KORINTO_PLUGIN_DIR);
        env.insert("QT_QPA_GENERIC_PLUGINS", "korintoboxprobe");
        env.insert("KORINTO_BOX_LOG", boxLog);
        env.insert("KORINTO_BOX_ANSWER", "1");
        return env;
    }

    // Starts the program as the unprivileged user and waits until it runs.
    bool startAsUser(QProcess& p) const {
        p.setWorkingDirectory(QDir::rootPath());
        p.setProcessEnvironment(environment());
        p.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", exe});
        return p.waitForStarted(10000) && waitForQuitHandlers(p, 10000);
    }

    // One run from start to SIGTERM.
    void runOnceAsUser() const {
        QProcess p;
        ASSERT_TRUE(startAsUser(p)) << "the program did not come up";
        ::kill(pid_t(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    QStringList boxTexts() const {
        QStringList texts;
        const auto log = readFile(boxLog);
        if (!log) return texts;
        for (const QByteArray& line : log->split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject box = QJsonDocument::fromJson(line).object();
                texts.append(box["title"].toString() + ": " + box["text"].toString());
            }
        return texts;
    }
};

bool canSwitchUser() {
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

TEST_F(ProgramFolder, AReadOnlyFolderKeepsTheUsersFilesInTheDataFolderAcrossRuns) {
    if (!canSwitchUser()) GTEST_SKIP() << "running the program as another user needs root";
    install(0, 0755); // the user may read and run it, not write there
    const Variant inputs[3] = {settings(), body(3), addressBook(3)};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeFile(QDir(programFolder).filePath(savedFiles[i]), inputs[i].handWritten));
    // The logins kept in the secret store go along, or the store would not be asked for them.
    const QByteArray keptLogins = "smtp smtp.example.jp me@example.jp\r\n";
    ASSERT_TRUE(writeFile(QDir(programFolder).filePath(maillogin::keptLoginsFile), keptLogins));

    runOnceAsUser();
    const QDir data(dataHome + "/korinto");
    EXPECT_EQ(readFile(data.filePath(maillogin::keptLoginsFile)), keptLogins);
    // Copied once and saved there by the shut-down.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(data.filePath(savedFiles[i])), inputs[i].rewritten)
            << savedFiles[i].toStdString();

    // The user's next draft survives the next run; the files beside the program are not copied
    // over it again.
    const QByteArray draft = sjis(QStringLiteral("二回目の下書き\r\n"));
    ASSERT_TRUE(writeFile(data.filePath("korinto.dat"), draft));
    runOnceAsUser();
    EXPECT_EQ(readFile(data.filePath("korinto.dat")), draft);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(QDir(programFolder).filePath(savedFiles[i])), inputs[i].handWritten)
            << savedFiles[i].toStdString() << " beside the program changed";
    EXPECT_EQ(otherEntries(programFolder, QStringList(savedFiles)
                                              << "korinto" << maillogin::keptLoginsFile),
              QStringList());
    EXPECT_EQ(boxTexts(), QStringList()) << "a read-only folder is no error";
}

TEST_F(ProgramFolder, FilesThatCannotBeReadAreNamedAndKeptWhole) {
    if (!canSwitchUser()) GTEST_SKIP() << "a file root cannot read needs another user";
    install(nobody, 0755);
    const QStringList unreadable = {"korinto.ini", "korinto.dat"};
    const QByteArray kept[2] = {settings().handWritten,
                                sjis(QStringLiteral("三十四バイトの本文です。\r\n"))};
    for (int i = 0; i < 2; ++i) {
        const QString path = QDir(programFolder).filePath(unreadable[i]);
        ASSERT_TRUE(writeFile(path, kept[i]));
        ASSERT_TRUE(giveTo(path, nobody, 0200)); // written by its owner, not readable
    }
    runOnceAsUser();
    QStringList expected;
    for (const QString& name : unreadable)
        expected.append(QStringLiteral("Korinto - エラー: 次のファイルを読み込めませんでした。"
                                       "この実行中の変更は保存されません。\n") +
                        QDir(programFolder).filePath(name));
    EXPECT_EQ(boxTexts(), expected);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(readFile(QDir(programFolder).filePath(unreadable[i])), kept[i])
            << unreadable[i].toStdString() << " was written over";
}

class OneProgramPerFolder : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exe;
    const Variant draft = body(5);

    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const auto installed = installProgram(folder.path());
        ASSERT_TRUE(installed);
        exe = *installed;
        ASSERT_TRUE(writeFile(folder.filePath("korinto.dat"), draft.handWritten));
    }
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }
    // Runs a second start to its end while this process's event loop keeps answering.
    std::optional<int> secondStart() const {
        QProcess p;
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!start(p, exe, environment())) return std::nullopt;
        loop.exec();
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        return p.exitStatus() == QProcess::NormalExit ? std::optional(p.exitCode()) : std::nullopt;
    }
};

TEST_F(OneProgramPerFolder, ASecondStartAsksTheFirstToShowItselfAndTouchesNothing) {
    // The first start, as the program itself holds the folder.
    FolderClaim first(folder.path());
    ASSERT_TRUE(first.isOwner());
    int shown = 0;
    QObject::connect(&first, &FolderClaim::showRequested, [&shown] { ++shown; });

    EXPECT_EQ(secondStart(), 0);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.handWritten);
    EXPECT_EQ(otherEntries(folder.path(), {"korinto", "korinto.dat", "korinto.lock"}),
              QStringList());
}

// Whatever the user's umask, no other user may ask this run to do anything.
TEST_F(OneProgramPerFolder, TheSecondStartSocketIsItsOwnersAlone) {
    const mode_t mask = ::umask(0);
    FolderClaim first(folder.path());
    ::umask(mask);
    ASSERT_TRUE(first.isOwner());
    struct stat socketFile = {};
    ASSERT_EQ(
        ::stat(QFile::encodeName(FolderClaim::serverName(folder.path())).constData(), &socketFile),
        0);
    EXPECT_TRUE(S_ISSOCK(socketFile.st_mode));
    EXPECT_EQ(socketFile.st_uid, ::geteuid());
    EXPECT_EQ(socketFile.st_mode & 0077, 0u) << std::oct << (socketFile.st_mode & 0777);
}

TEST_F(OneProgramPerFolder, ARequestThatStopsHalfwayIsAnsweredWhenWholeAndCostsNothingMeanwhile) {
    FolderClaim first(folder.path());
    ASSERT_TRUE(first.isOwner());
    int shown = 0;
    QObject::connect(&first, &FolderClaim::showRequested, [&shown] { ++shown; });

    const QByteArray path = QFile::encodeName(FolderClaim::serverName(folder.path()));
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(client, "sh", 2, MSG_NOSIGNAL), 2);

    // Half a request waiting must not keep the event loop busy.
    const auto cpuNow = [] {
        timespec t = {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    const double cpuBefore = cpuNow();
    QEventLoop idle;
    QTimer::singleShot(500, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_LT(cpuNow() - cpuBefore, 100.0) << "ms of processor time over half a second of waiting";
    EXPECT_EQ(shown, 0);

    ASSERT_EQ(::send(client, "ow\n", 3, MSG_NOSIGNAL), 3);
    QEventLoop answering;
    QObject::connect(&first, &FolderClaim::showRequested, &answering, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(5000, &answering, &QEventLoop::quit);
    answering.exec();
    EXPECT_EQ(shown, 1);
    char reply[4] = {};
    EXPECT_EQ(::recv(client, reply, sizeof reply, 0), 3);
    EXPECT_EQ(QByteArray(reply, 3), QByteArray("ok\n"));
    ::close(client);
}

TEST_F(OneProgramPerFolder, TheFirstProgramKeepsItsDraftWhenASecondOneStarts) {
    QProcess first;
    ASSERT_TRUE(start(first, exe, environment()));
    ASSERT_TRUE(waitForQuitHandlers(first, 10000));
    EXPECT_EQ(secondStart(), 0);
    ASSERT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.handWritten)
        << "the second start wrote the draft";
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    // The first program's own draft, as it was read at its start.
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.rewritten);
    EXPECT_FALSE(QFile::exists(folder.filePath("korinto.lock")));
}

TEST_F(OneProgramPerFolder, TheLockOfAKilledRunIsTakenOver) {
    QProcess killed;
    ASSERT_TRUE(start(killed, exe, environment()));
    ASSERT_TRUE(waitForQuitHandlers(killed, 10000));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(folder.filePath("korinto.lock")));

    QProcess next;
    ASSERT_TRUE(start(next, exe, environment()));
    ASSERT_TRUE(waitForQuitHandlers(next, 10000)) << "the next start did not come up";
    ::kill(pid_t(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(20000));
    EXPECT_EQ(next.exitCode(), 0);
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.rewritten);
}

// A killed run's process number may go to another process, even another Korinto's in another
// folder: a lock file that names a live process is no lock while no run holds it, and a held one
// keeps the next claim out.
TEST_F(OneProgramPerFolder, ALockFileNamingALiveProcessIsTakenOverUnlessItIsHeld) {
    const QByteArray living =
        QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
        QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + "\n\n";
    ASSERT_TRUE(writeFile(folder.filePath("korinto.lock"), living));
    auto taken = std::make_unique<FolderClaim>(folder.path());
    EXPECT_TRUE(taken->isOwner());
    EXPECT_FALSE(FolderClaim(folder.path()).isOwner());
    taken.reset();
    EXPECT_FALSE(QFile::exists(folder.filePath("korinto.lock")));
    EXPECT_TRUE(FolderClaim(folder.path()).isOwner());
}

} // namespace
