// The real program where it may not write: a read-only folder sends its files to the user's data
// folder; files it cannot read are named and kept; one program runs per folder.
#include "program_run.h"

#include "app/mail_login.h"
#include "platform/single_instance.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace robustness;

namespace {

// The user the program runs as in these tests. The second user's number is derived from it.
constexpr uid_t nobody = 65534;

// A folder of the test's own with the given owner and mode.
bool makeFolder(const QString& path, uid_t owner, mode_t mode) {
    // mkpath also succeeds on a folder that exists. The mode is set by chmod afterwards, so the
    // umask has no say in it.
    if (!QDir().mkpath(path)) return false;
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), owner, owner) == 0 && ::chmod(p.constData(), mode) == 0;
}

// Works on an existing path and creates nothing. Both calls follow links, so given a link this
// would change its target. The group gets the same number as the owner.
bool giveTo(const QString& path, uid_t owner, mode_t mode) {
    const QByteArray p = QFile::encodeName(path);
    return ::chown(p.constData(), owner, owner) == 0 && ::chmod(p.constData(), mode) == 0;
}

// Runs the installed program as an unprivileged user and reads what it told that user. There is no
// SetUp: a test first checks canSwitchUser, then calls install with the owner and mode it wants
// for the program's folder, because install itself needs root to hand files over. The box probe in
// the program appends its messages to boxLog, where boxTexts finds them.
class ProgramFolder : public ::testing::Test {
protected:
    QTemporaryDir base;
    QString programFolder, dataHome, runtime, boxLog;
    QString exe;

    // The program, installed in a folder of its own; its user's folders under base.
    void install(uid_t programFolderOwner, mode_t programFolderMode) {
        ASSERT_TRUE(base.isValid());
        // QTemporaryDir makes its folder for the owner alone; without this the unprivileged user
        // could not reach anything under it.
        ASSERT_TRUE(giveTo(base.path(), 0, 0755));
        programFolder = base.filePath("program");
        dataHome = base.filePath("data");
        runtime = base.filePath("run");
        boxLog = base.filePath("boxes.jsonl");
        ASSERT_TRUE(makeFolder(programFolder, 0, 0755));
        ASSERT_TRUE(makeFolder(dataHome, nobody, 0755));
        // A runtime folder is expected to belong to its user with mode 0700.
        ASSERT_TRUE(makeFolder(runtime, nobody, 0700));
        const auto installed = installProgram(programFolder);
        ASSERT_TRUE(installed);
        exe = *installed;
        ASSERT_TRUE(giveTo(exe, 0, 0755));
        // Comes last, once the program is in place. The executable stays root's in any case, so
        // its user can run it but not write to it, whoever owns the folder.
        ASSERT_TRUE(giveTo(programFolder, programFolderOwner, programFolderMode));
        // The log must exist beforehand, since base belongs to root and the program's user cannot
        // create files there. Opening it this way also empties it, so a test that installs again
        // starts without old messages. Mode 0666 lets a second user's program write to the same
        // log.
        QFile log(boxLog);
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.close();
        ASSERT_TRUE(giveTo(boxLog, nobody, 0666));
    }

    // The desktop of a user: the data folder and the runtime folder of their own.
    struct User {
        uid_t uid;
        QString dataHome, runtime;
    };
    User user() const { return {nobody, dataHome, runtime}; }
    // Another user on the same machine, with folders of their own under base.
    User secondUser() const {
        // 65534 - 1 = 65533, a different user with no rights to the first one's runtime folder.
        const uid_t uid = nobody - 1;
        const User other{uid, base.filePath("data2"), base.filePath("run2")};
        const bool made =
            makeFolder(other.dataHome, uid, 0755) && makeFolder(other.runtime, uid, 0700);
        // A function that returns a value cannot use ASSERT, so a failure is recorded here and the
        // test goes on.
        EXPECT_TRUE(made);
        return other;
    }

    QProcessEnvironment environment(const User& who) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", who.dataHome);
        // The program's data folder is then korinto under dataHome, where the tests look for it.
        env.insert("XDG_DATA_HOME", who.dataHome);
        env.insert("XDG_RUNTIME_DIR", who.runtime);
        env.insert("QT_PLUGIN_PATH", KORINTO_PLUGIN_DIR);
        // Loads the probe plugin into the program. It writes a line to the box log for each
        // message box, and because KORINTO_BOX_ANSWER is set it also accepts the box, which would
        // otherwise stay open with nobody to press OK.
        env.insert("QT_QPA_GENERIC_PLUGINS", "korintoboxprobe");
        env.insert("KORINTO_BOX_LOG", boxLog);
        env.insert("KORINTO_BOX_ANSWER", "1");
        return env;
    }

    void launchAs(QProcess& p, const User& who) const {
        // The root folder can be entered by any user, which need not be true of the folder the
        // tests run in.
        p.setWorkingDirectory(QDir::rootPath());
        p.setProcessEnvironment(environment(who));
        const QString id = QString::number(who.uid);
        // setpriv replaces itself with the program, so the process number QProcess knows is the
        // program's own and signals reach it directly. Clearing the groups matters as well: root's
        // supplementary groups could still open files to the user.
        p.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", exe});
    }

    // Starts the program as the unprivileged user and waits until it runs.
    bool startAsUser(QProcess& p, const User& who) const {
        launchAs(p, who);
        // Being started is not enough. A SIGTERM that arrives before the program handles it ends
        // the process by default, and endNormally would report a crash.
        return p.waitForStarted(10000) && waitForQuitHandlers(p, 10000);
    }
    bool startAsUser(QProcess& p) const { return startAsUser(p, user()); }

    // One run from start to SIGTERM.
    void runOnceAsUser() const {
        QProcess p;
        ASSERT_TRUE(startAsUser(p)) << "the program did not come up";
        endNormally(p);
    }
    static void endNormally(QProcess& p) {
        ::kill(pid_t(p.processId()), SIGTERM);
        // An assertion that fails in this helper leaves the helper and not the test that called
        // it.
        ASSERT_TRUE(p.waitForFinished(20000));
        // A process ended by the signal itself counts as a crash exit, so this shows that the
        // program caught SIGTERM and left by its own path.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    QStringList boxTexts() const {
        QStringList texts;
        const auto log = readFile(boxLog);
        if (!log) return texts;
        // Gives one "title: text" entry per line, in the order the boxes were shown. The newline
        // after the last entry leaves an empty piece, which is skipped.
        for (const QByteArray& line : log->split('\n'))
            if (!line.isEmpty()) {
                const QJsonObject box = QJsonDocument::fromJson(line).object();
                texts.append(box["title"].toString() + ": " + box["text"].toString());
            }
        return texts;
    }
};

bool canSwitchUser() {
    // Root is needed both for handing files to other users and for setpriv to change the user.
    return ::geteuid() == 0 && !QStandardPaths::findExecutable("setpriv").isEmpty();
}

TEST_F(ProgramFolder, AReadOnlyFolderKeepsTheUsersFilesInTheDataFolderAcrossRuns) {
    if (!canSwitchUser()) GTEST_SKIP() << "running the program as another user needs root";
    install(0, 0755); // the user may read and run it, not write there
    // The order must match savedFiles, since the loops pair the two by index. The handWritten form
    // goes in, and the rewritten form is what the shut-down should leave.
    const Variant inputs[3] = {settings(), body(3), unopened(addressBook(3))};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeFile(QDir(programFolder).filePath(savedFiles[i]), inputs[i].handWritten));
    // The logins kept in the secret store go along, or the store would not be asked for them.
    const QByteArray keptLogins = "smtp smtp.example.jp me@example.jp\r\n";
    ASSERT_TRUE(writeFile(QDir(programFolder).filePath(maillogin::keptLoginsFile), keptLogins));

    runOnceAsUser();
    const QDir data(dataHome + "/korinto");
    EXPECT_EQ(readFile(data.filePath(maillogin::keptLoginsFile)), keptLogins);
    // Copied once and saved there by the shut-down (the book, never opened, as it was copied).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(data.filePath(savedFiles[i])), inputs[i].rewritten)
            << savedFiles[i].toStdString();

    // The user's next draft survives the next run; the files beside the program are not copied
    // over it again.
    const QByteArray draft = sjis(QStringLiteral("二回目の下書き\r\n"));
    // Differs from the body beside the program, so a second copy from there would show up as the
    // old text.
    ASSERT_TRUE(writeFile(data.filePath("korinto.dat"), draft));
    runOnceAsUser();
    EXPECT_EQ(readFile(data.filePath("korinto.dat")), draft);

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(readFile(QDir(programFolder).filePath(savedFiles[i])), inputs[i].handWritten)
            << savedFiles[i].toStdString() << " beside the program changed";
    // The lock's name is not on the list, so one left beside the program fails here, as does any
    // temporary file.
    EXPECT_EQ(otherEntries(programFolder, QStringList(savedFiles)
                                              << "korinto" << maillogin::keptLoginsFile),
              QStringList());
    EXPECT_EQ(boxTexts(), QStringList()) << "a read-only folder is no error";
}

TEST_F(ProgramFolder, FilesThatCannotBeReadAreNamedAndKeptWhole) {
    if (!canSwitchUser()) GTEST_SKIP() << "a file root cannot read needs another user";
    install(nobody, 0755);
    // The order counts: the boxes are compared as a list, so the settings must be named before the
    // body.
    const QStringList unreadable = {"korinto.ini", "korinto.dat"};
    const QByteArray kept[2] = {settings().handWritten,
                                sjis(QStringLiteral("三十四バイトの本文です。\r\n"))};
    for (int i = 0; i < 2; ++i) {
        const QString path = QDir(programFolder).filePath(unreadable[i]);
        ASSERT_TRUE(writeFile(path, kept[i]));
        // Mode 0200 refuses reading even to the owner. The folder remains writable, so a save that
        // renames a new file into place would succeed over these files; the program itself has to
        // hold back.
        ASSERT_TRUE(giveTo(path, nobody, 0200)); // written by its owner, not readable
    }
    // The quit comes once both are named: a quit that closes a box sends the boxes asked for
    // after it to standard error instead.
    QProcess p;
    ASSERT_TRUE(startAsUser(p)) << "the program did not come up";
    // The boxes arrive through a file another process writes, so it is polled, for at most ten
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([this] { return boxTexts().size() >= 2; }, 10000));
    endNormally(p);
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

// What stands in a program file's place, as the test leaves it there.
enum class Special { Fifo, Folder, Socket, NoPermissions, LinkToFifo, SparseTwoGigabytes };

// One parameter of the suite: what to plant, and under which program file's name.
struct SpecialFile {
    Special kind;
    const char* file;
};

std::string specialName(const ::testing::TestParamInfo<SpecialFile>& info) {
    // Indexed by the enum's value, so the order must stay that of Special.
    constexpr const char* kinds[] = {"Fifo",          "Folder",     "Socket",
                                     "NoPermissions", "LinkToFifo", "SparseTwoGigabytes"};
    QString file = QString::fromLatin1(info.param.file);
    // Test names may hold letters, digits and underscores, so the dot has to go: Fifo with
    // "korinto.ini" becomes "Fifo_korinto_ini".
    file.replace('.', '_');
    return std::string(kinds[int(info.param.kind)]) + "_" + file.toStdString();
}

bool makeSpecial(Special kind, const QString& path) {
    const QByteArray p = QFile::encodeName(path);
    switch (kind) {
    case Special::Fifo:
        return ::mkfifo(p.constData(), 0644) == 0;
    case Special::Folder:
        return QDir().mkdir(path);
    case Special::Socket:
        return makeSocketFile(path);
    case Special::NoPermissions:
        // Written while root still owns it, then given to the program's user with no permission
        // bits, so its own owner is refused too.
        return writeFile(path, sjis(QStringLiteral("読めない本文\r\n"))) &&
               giveTo(path, nobody, 0000);
    case Special::LinkToFifo:
        // The FIFO is made under the file's name, moved aside to the same name with ".fifo" added,
        // and a link then takes the free name. The second entry must be expected when the folder
        // is listed later.
        return ::mkfifo(p.constData(), 0644) == 0 && QFile::rename(path, path + ".fifo") &&
               QFile::link(path + ".fifo", path);
    case Special::SparseTwoGigabytes:
        // 2 << 30 is 2147483648 bytes. Growing an empty file with truncate allocates no data, so
        // the test needs no such disk space.
        return writeFile(path, {}) && ::truncate(p.constData(), off_t(2) << 30) == 0;
    }
    return false;
}

// What the test can see of a file without reading it: its kind, inode, size, mode, and for a
// small regular file its bytes.
std::string fileState(const QString& path) {
    struct stat st = {};
    // lstat describes a link itself and not its target, so a link replaced by a regular file is
    // noticed.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return "missing";
    // The inode number gives away a file replaced by an identical copy, and the block count shows
    // whether something was written into the sparse file while its size stayed the same.
    std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_ino) + " " +
                        std::to_string(st.st_size) + " " + std::to_string(st.st_blocks);
    // The size limit keeps the two-gigabyte file from being read into memory. Kinds other than
    // regular files are not opened at all, as a FIFO would block the test.
    if (S_ISREG(st.st_mode) && st.st_size < 4096)
        state += " " + readFile(path).value_or("unreadable").toStdString();
    return state;
}

class SpecialFiles : public ProgramFolder, public ::testing::WithParamInterface<SpecialFile> {};

TEST_P(SpecialFiles, StartWithinFiveSecondsNameTheFileAndLeaveItAsItWas) {
    if (!canSwitchUser()) GTEST_SKIP() << "a file its user cannot read needs another user";
    // The user owns the folder and may write there, so the planted file is the one obstacle.
    install(nobody, 0755);
    const QString path = QDir(programFolder).filePath(GetParam().file);
    ASSERT_TRUE(makeSpecial(GetParam().kind, path));
    // Taken before the program starts, for the comparison after it has ended.
    const std::string before = fileState(path);

    QElapsedTimer took;
    took.start();
    QProcess p;
    ASSERT_TRUE(startAsUser(p)) << "the program did not come up";
    // Polls for the first box instead of sleeping a fixed time, so a quick start makes a quick
    // test.
    while (boxTexts().isEmpty() && took.elapsed() < 5000 && p.state() == QProcess::Running)
        QThread::msleep(20);
    EXPECT_LT(took.elapsed(), 5000) << "no message within 5 s";
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Exactly one box, with the full path: the other program files are absent, and absence must
    // not be reported.
    EXPECT_EQ(boxTexts(), QStringList(QStringLiteral("Korinto - エラー: 次のファイルを読み込めま"
                                                     "せんでした。この実行中の変更は保存されま"
                                                     "せん。\n") +
                                      path));
    EXPECT_EQ(fileState(path), before) << "the file was changed";
    QStringList known = QStringList(savedFiles) << "korinto" << GetParam().file;
    // makeSpecial left the link's target in the folder too, so it is no stray file.
    if (GetParam().kind == Special::LinkToFifo) known << QString(GetParam().file) + ".fifo";
    EXPECT_EQ(otherEntries(programFolder, known), QStringList());
}

// Five kinds, each in place of three files, and the sparse file once make 16 tests.
INSTANTIATE_TEST_SUITE_P(
    InPlaceOfProgramFiles, SpecialFiles,
    ::testing::Values(
        SpecialFile{Special::Fifo, "korinto.ini"}, SpecialFile{Special::Fifo, "korinto.dat"},
        SpecialFile{Special::Fifo, "address1.dat"}, SpecialFile{Special::Folder, "korinto.ini"},
        SpecialFile{Special::Folder, "korinto.dat"}, SpecialFile{Special::Folder, "address1.dat"},
        SpecialFile{Special::Socket, "korinto.ini"}, SpecialFile{Special::Socket, "korinto.dat"},
        SpecialFile{Special::Socket, "address1.dat"},
        SpecialFile{Special::NoPermissions, "korinto.ini"},
        SpecialFile{Special::NoPermissions, "korinto.dat"},
        SpecialFile{Special::NoPermissions, "address1.dat"},
        SpecialFile{Special::LinkToFifo, "korinto.ini"},
        SpecialFile{Special::LinkToFifo, "korinto.dat"},
        SpecialFile{Special::LinkToFifo, "address1.dat"},
        // Far past what the body box can take: the program starts without it.
        SpecialFile{Special::SparseTwoGigabytes, "korinto.dat"}),
    specialName);

mode_t modeOf(const QString& path) {
    struct stat s = {};
    // The mask keeps the permission bits with set-id and sticky bits and drops the file type. A
    // missing path gives 0, which matches none of the modes expected here.
    return ::lstat(QFile::encodeName(path).constData(), &s) == 0 ? s.st_mode & 07777 : 0;
}

// A body of plain lines of about the given size, which the program writes back as it read it.
QByteArray largeBody(qsizetype bytes) {
    QByteArray text;
    // A line has 5 + 8 + 85 + 2 = 100 bytes and the loop stops at the first one that reaches the
    // size, so the text overshoots by at most 99 bytes and fits the reserve. For 20 << 20 =
    // 20971520 bytes that makes 209716 lines and 20971600 bytes.
    text.reserve(bytes + 100);
    for (int i = 0; text.size() < bytes; ++i)
        text +=
            "line " + QByteArray::number(i).rightJustified(8, '0') + QByteArray(85, 'x') + "\r\n";
    return text;
}

TEST_F(ProgramFolder, RacingFirstStartsSeedTheDataFolderOnceAndNeverSaveOverIt) {
    if (!canSwitchUser()) GTEST_SKIP() << "a folder the program cannot write needs another user";
    install(0, 0755);
    // About 20 MiB takes noticeable time to copy, which widens the span in which one start could
    // meet the other's unfinished copy.
    const QByteArray seeded = largeBody(20 << 20);
    const QByteArray log = sjis(QStringLiteral("2026/12/22 1:37:21 送信 件名\r\n"));
    ASSERT_TRUE(writeFile(QDir(programFolder).filePath("korinto.dat"), seeded));
    ASSERT_TRUE(writeFile(QDir(programFolder).filePath("mail.log"), log));
    const QDir data(dataHome + "/korinto");
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        // Takes the last round's data folder away, so each round is a first start again. Succeeds
        // as well when there is no folder yet.
        ASSERT_TRUE(QDir(data.path()).removeRecursively());
        // A double click on a launcher: both come up before either has its folder.
        QProcess runs[2];
        for (QProcess& p : runs)
            launchAs(p, user());
        for (QProcess& p : runs)
            ASSERT_TRUE(p.waitForStarted(10000));
        // One holds the folder and shows its window; the other asks it to come forward and ends.
        QElapsedTimer waited;
        waited.start();
        // Each short wait also lets that QProcess notice its program's end, which updates the
        // states tested above. The loop leaves when one of the two has ended, or after 30 seconds.
        while (runs[0].state() == QProcess::Running && runs[1].state() == QProcess::Running &&
               waited.elapsed() < 30000)
            runs[0].waitForFinished(50) || runs[1].waitForFinished(50);
        // Either run may win the folder, so the roles are given by outcome: the one still running
        // is the first. If both still run, runs[1] is taken as the second and the check below
        // fails.
        QProcess& second = runs[0].state() == QProcess::Running ? runs[1] : runs[0];
        QProcess& first = &second == &runs[0] ? runs[1] : runs[0];
        ASSERT_EQ(second.state(), QProcess::NotRunning) << "neither start ended";
        EXPECT_EQ(second.exitCode(), 0);
        // The winner may still be copying when the loser ends, so its handlers are awaited before
        // SIGTERM is sent.
        ASSERT_TRUE(waitForQuitHandlers(first, 20000)) << "the first start did not come up";
        endNormally(first);
        // Read after the shut-down has saved. A winner that had loaded an empty or partial body
        // would have written that back by now.
        ASSERT_EQ(readFile(data.filePath("korinto.dat")), seeded) << "the seeded body was lost";
        EXPECT_EQ(readFile(data.filePath("mail.log")), log);
        // The log is not emptied between rounds, so a box from any earlier round fails here as
        // well.
        EXPECT_EQ(boxTexts(), QStringList());
    }
    EXPECT_EQ(modeOf(data.path()), 0700u);
    // Hidden and System bring in dot files and entries that are not regular files, so none of them
    // escapes the check of its mode.
    for (const QString& name : data.entryList(QDir::Files | QDir::Hidden | QDir::System))
        EXPECT_EQ(modeOf(data.filePath(name)), 0600u) << name.toStdString();
}

// What someone else may leave in a shared folder under the lock's name: it is not followed,
// emptied or taken for "no other run", and the user's run goes to the user's own data folder.
TEST_F(ProgramFolder, ALockThatIsNotTheProgramsOwnIsLeftAloneAndTheDataFolderUsed) {
    if (!canSwitchUser()) GTEST_SKIP() << "files of another user need root to prepare";
    // Each plant function gets the path of the lock and that of a victim file; just the link uses
    // the second. The last case is a lock of root's with mode 0644, which the program's user can
    // read but not write.
    const struct {
        const char* name;
        std::function<bool(const QString& lock, const QString& victim)> plant;
    } cases[] = {
        {"a link to another file",
         [](const QString& lock, const QString& victim) { return QFile::link(victim, lock); }},
        {"a folder", [](const QString& lock, const QString&) { return QDir().mkdir(lock); }},
        {"another user's lock",
         [](const QString& lock, const QString&) {
             return writeFile(lock, "1\nkorinto\n\n") && giveTo(lock, 0, 0644);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        install(nobody, 0755);
        const Variant draft = body(3);
        ASSERT_TRUE(writeFile(QDir(programFolder).filePath("korinto.dat"), draft.handWritten));
        ASSERT_TRUE(giveTo(QDir(programFolder).filePath("korinto.dat"), nobody, 0644));
        const QString victim = base.filePath("victim");
        const QByteArray kept = "someone's file\n";
        ASSERT_TRUE(writeFile(victim, kept));
        // The victim belongs to the very user the program runs as, so file permissions would not
        // stop a write through the link; the program must refuse it.
        ASSERT_TRUE(giveTo(victim, nobody, 0644));
        const QString lock = QDir(programFolder).filePath("korinto.lock");
        ASSERT_TRUE(c.plant(lock, victim));

        runOnceAsUser();
        EXPECT_EQ(readFile(victim), kept);
        // exists follows a link and isSymLink does not, so the two together accept whichever entry
        // was planted as long as it still stands.
        EXPECT_TRUE(QFileInfo(lock).isSymLink() || QFileInfo(lock).exists());
        // The two results belong together: the draft beside the program keeps its hand-written
        // form, while its copy in the data folder was loaded and saved in rewritten form.
        EXPECT_EQ(readFile(QDir(programFolder).filePath("korinto.dat")), draft.handWritten);
        EXPECT_EQ(readFile(dataHome + "/korinto/korinto.dat"), draft.rewritten);
        EXPECT_EQ(boxTexts(), QStringList());
        // Everything under base goes before the next case, or the lock planted here would be in
        // its way. The folder itself must be made again, as QTemporaryDir does not do so; install
        // then sets its owner and mode anew.
        ASSERT_TRUE(QDir(base.path()).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(base.path()));
    }
}

TEST_F(ProgramFolder, ASecondUserOnASharedFolderRunsInTheirOwnDataFolder) {
    if (!canSwitchUser()) GTEST_SKIP() << "two users need root";
    // Like a system's temporary folder: anyone may create files in it, but the sticky bit keeps
    // users from removing or renaming each other's.
    install(0, 01777);
    const Variant draft = body(4);
    const QString shared = QDir(programFolder).filePath("korinto.dat");
    ASSERT_TRUE(writeFile(shared, draft.handWritten));
    ASSERT_TRUE(giveTo(shared, nobody, 0644));
    QProcess first;
    // The first run holds the folder from here until after the second has ended, so the second
    // meets a lock held by another user.
    ASSERT_TRUE(startAsUser(first)) << "the first user's program did not come up";
    const User other = secondUser();
    QProcess second;
    ASSERT_TRUE(startAsUser(second, other)) << "the second user's program did not come up";
    endNormally(second);
    endNormally(first);
    EXPECT_EQ(readFile(shared), draft.rewritten);
    EXPECT_EQ(readFile(other.dataHome + "/korinto/korinto.dat"), draft.rewritten)
        << "the second user starts from a copy of the shared files";
    // Both programs write to the same log, so this covers the two of them.
    EXPECT_EQ(boxTexts(), QStringList());
}

TEST_F(ProgramFolder, TheFolderWrittenLastIsUsedAndNamedOnce) {
    if (!canSwitchUser()) GTEST_SKIP() << "running the program as another user needs root";
    install(nobody, 0755);
    const QDir data(dataHome + "/korinto");
    ASSERT_TRUE(makeFolder(data.path(), nobody, 0755));
    const QByteArray older = sjis(QStringLiteral("古い下書き\r\n"));
    const QByteArray newer = sjis(QStringLiteral("新しい下書き\r\n"));
    // The program's folder comes first and the data folder second. Both hold complete files, and
    // the different drafts show later which folder was used.
    for (const QDir& folder : {QDir(programFolder), data}) {
        const bool isData = folder == data;
        ASSERT_TRUE(writeFile(folder.filePath("korinto.ini"), settings().rewritten));
        ASSERT_TRUE(writeFile(folder.filePath("korinto.dat"), isData ? newer : older));
        for (const char* name : {"korinto.ini", "korinto.dat"})
            ASSERT_TRUE(giveTo(folder.filePath(name), nobody, 0644));
        if (!isData) {
            // Written before the data folder's settings.
            const QByteArray ini = QFile::encodeName(folder.filePath("korinto.ini"));
            // Access and modification time, in seconds since the epoch, far enough back that the
            // order of the two settings files does not hang on how fine the file system's clock
            // is.
            const timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, ini.constData(), past, 0), 0);
        }
    }
    runOnceAsUser();
    // The same start once more. The list below holds a single box for both runs, so the second
    // must choose the same folder without saying so again.
    runOnceAsUser();
    EXPECT_EQ(boxTexts(), QStringList({QStringLiteral("Korinto: 設定ファイルが後から保存されている"
                                                      "次のフォルダーのファイルを使います。\n") +
                                       data.path()}));
    EXPECT_EQ(readFile(data.filePath("korinto.dat")), newer);
    EXPECT_EQ(readFile(QDir(programFolder).filePath("korinto.dat")), older);
    // The file was prepared with mode 0644, so the save must have narrowed it to its owner.
    EXPECT_EQ(modeOf(data.filePath("korinto.dat")), 0600u);
}

// Runs under the test's own user and needs no root. The folder's claim is held either by a
// FolderClaim in this process or by a real program, and further starts or claims compete for it.
class OneProgramPerFolder : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exe;
    // Its two forms tell whether a run saved: handWritten is still there when nobody has written
    // the body, and rewritten follows a shut-down save.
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
        // Waiting with waitForFinished would block this thread, and a FolderClaim living here
        // could not answer the second start.
        QEventLoop loop;
        QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (!start(p, exe, environment())) return std::nullopt;
        loop.exec();
        // The loop ends on the finish or after 20 seconds, and the state tells which it was. A run
        // still going is killed and reaped, so it cannot hold the folder in a later step.
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            return std::nullopt;
        }
        // A crash gives nullopt like a failed start or a timeout, so comparing the result with 0
        // accepts a normal exit alone.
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
    // One start makes one request; a repeated signal would fail too.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.handWritten);
    // The settings file is not among the names, so a second start that saved settings on its way
    // out is caught here.
    EXPECT_EQ(otherEntries(folder.path(), {"korinto", "korinto.dat", "korinto.lock"}),
              QStringList());
}

// Sockets that runs which were killed left behind go at the next start; only dead ones named as
// the program names them, and old enough that their run cannot be just starting.
TEST_F(OneProgramPerFolder, AKilledRunsSocketGoesAtTheNextStartAndNothingElse) {
    // The server's name is a full path, and the folder it lies in is the one swept.
    const QString sockets = QFileInfo(FolderClaim::serverName(folder.path())).path();
    ASSERT_FALSE(sockets.isEmpty());
    const QString hash = QString(24, u'0');
    // The right form is "korinto-" and 24 hexadecimal digits. One digit fewer or more must stay.
    // The last name has the right length, 7 + 25 = 8 + 24 = 32, but a digit where the dash
    // belongs.
    const struct {
        QString name;
        bool goes;
    } cases[] = {
        {"korinto-" + hash, true},
        {"KORINTO-" + hash.left(23) + "f", true}, // as a name filter matched, case aside
        {"korinto-" + hash.left(23), false},
        {"korinto-" + hash + "0", false},
        {"korinto" + hash + "0", false},
    };
    // Access and modification time one minute back, so that age does not protect the planted
    // sockets and the name decides.
    const timespec past[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    for (const auto& c : cases) {
        const QByteArray path = QFile::encodeName(QDir(sockets).filePath(c.name));
        ASSERT_TRUE(makeSocketFile(QFile::decodeName(path))) << c.name.toStdString();
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), past, AT_SYMLINK_NOFOLLOW), 0);
    }
    // Making the claim is what sweeps the folder; there is no separate call.
    FolderClaim claim(folder.path());
    ASSERT_TRUE(claim.isOwner());
    for (const auto& c : cases) {
        const QString path = QDir(sockets).filePath(c.name);
        EXPECT_EQ(QFileInfo(path).exists() || QFileInfo(path).isSymLink(), !c.goes)
            << c.name.toStdString();
        // These sockets lie in the folder the program's own sockets use, so those that rightly
        // stayed are removed by hand. For one already gone this does nothing.
        QFile::remove(path);
    }
}

// Whatever the user's umask, no other user may ask this run to do anything.
TEST_F(OneProgramPerFolder, TheSecondStartSocketIsItsOwnersAlone) {
    // With a mask of 0 nothing is taken off a new file's mode, so the restriction has to come from
    // the claim itself. The mask counts for the whole process, so it is put back before the first
    // assertion can leave the test.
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
    // 0077 covers the group's and the others' bits; the owner's are not judged.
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
    // Strictly less leaves room for the closing zero byte, which the cleared structure already
    // holds.
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The whole request is "show" and a newline; this is its first part, and the connection stays
    // open.
    ASSERT_EQ(::send(client, "sh", 2, MSG_NOSIGNAL), 2);

    // Half a request waiting must not keep the event loop busy.
    const auto cpuNow = [] {
        timespec t = {};
        // Counts the processor time of this whole process and not time passed, so quiet waiting
        // adds almost nothing.
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
    };
    const double cpuBefore = cpuNow();
    QEventLoop idle;
    QTimer::singleShot(500, &idle, &QEventLoop::quit);
    idle.exec();
    // A loop woken again and again by the unread bytes would use close to the full 500 ms.
    EXPECT_LT(cpuNow() - cpuBefore, 100.0) << "ms of processor time over half a second of waiting";
    EXPECT_EQ(shown, 0);

    ASSERT_EQ(::send(client, "ow\n", 3, MSG_NOSIGNAL), 3);
    // The claim lives in this thread, so the request is not read until an event loop runs again.
    QEventLoop answering;
    // Queued, so the quit is an event of its own, handled after the code that emitted the signal
    // has returned.
    QObject::connect(&first, &FolderClaim::showRequested, &answering, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer::singleShot(5000, &answering, &QEventLoop::quit);
    answering.exec();
    EXPECT_EQ(shown, 1);
    char reply[4] = {};
    // A blocking read is fine, as the reply must have been sent while the loop ran. The buffer has
    // room for a fourth byte, so a longer reply would not pass as 3.
    EXPECT_EQ(::recv(client, reply, sizeof reply, 0), 3);
    EXPECT_EQ(QByteArray(reply, 3), QByteArray("ok\n"));
    ::close(client);
}

// Here both sides are the real program, so this also covers what the first one saves after it was
// asked to show itself.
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
    // An orderly end removes the lock file, unlike the kill in the next test.
    EXPECT_FALSE(QFile::exists(folder.filePath("korinto.lock")));
}

TEST_F(OneProgramPerFolder, TheLockOfAKilledRunIsTakenOver) {
    QProcess killed;
    ASSERT_TRUE(start(killed, exe, environment()));
    ASSERT_TRUE(waitForQuitHandlers(killed, 10000));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(killed.waitForFinished(10000));
    // SIGKILL leaves no chance to tidy up, so the file remains. The test depends on this: without
    // it the next start would have nothing to take over.
    ASSERT_TRUE(QFile::exists(folder.filePath("korinto.lock")));

    QProcess next;
    ASSERT_TRUE(start(next, exe, environment()));
    ASSERT_TRUE(waitForQuitHandlers(next, 10000)) << "the next start did not come up";
    ::kill(pid_t(next.processId()), SIGTERM);
    ASSERT_TRUE(next.waitForFinished(20000));
    EXPECT_EQ(next.exitCode(), 0);
    // The save landed in this folder, so the new run really took it over and did not move to a
    // data folder.
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.rewritten);
}

// A killed run's process number may go to another process, even another Korinto's in another
// folder: a lock file that names a live process is no lock while no run holds it, and a held one
// keeps the next claim out.
TEST_F(OneProgramPerFolder, ALockFileNamingALiveProcessIsTakenOverUnlessItIsHeld) {
    // The lock's form: the process number, the program's file name and an empty line. Both name
    // this test process, which is certainly alive.
    const QByteArray living =
        QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
        QFile::encodeName(QFileInfo(QCoreApplication::applicationFilePath()).fileName()) + "\n\n";
    ASSERT_TRUE(writeFile(folder.filePath("korinto.lock"), living));
    // Held through a pointer so the claim can be given up in the middle of the test.
    auto taken = std::make_unique<FolderClaim>(folder.path());
    EXPECT_TRUE(taken->isOwner());
    // This claim is a temporary that is refused and destroyed at once, while the first still holds
    // the folder.
    EXPECT_FALSE(FolderClaim(folder.path()).isOwner());
    taken.reset();
    // Giving up the claim removes the file, even though it was there before the claim was made.
    EXPECT_FALSE(QFile::exists(folder.filePath("korinto.lock")));
    EXPECT_TRUE(FolderClaim(folder.path()).isOwner());
}

// The processor time a process has used, in seconds.
double cpuSeconds(qint64 pid) {
    const auto stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat) return -1;
    // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = stat->mid(stat->lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    // The fields count clock ticks, so at 100 ticks a second 250 of them are 2.5 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) /
           double(::sysconf(_SC_CLK_TCK));
}

// A desktop's usual limit of open files, and more idle callers than that: the program neither
// spins nor runs out of the files its shut-down needs.
TEST_F(OneProgramPerFolder, AFloodOfIdleCallersAtTheOpenFilesLimitCostsNothingAndSavesOnSigterm) {
    if (QStandardPaths::findExecutable("prlimit").isEmpty()) GTEST_SKIP() << "no prlimit";
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
    // serverName is worked out in this process, so the variable is set for a moment to the folder
    // the program will get. That yields the path the program listens on, and the old value returns
    // at once.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QByteArray path = QFile::encodeName(FolderClaim::serverName(folder.path()));
    if (runtimeBefore.isEmpty())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", runtimeBefore);
    ASSERT_FALSE(path.isEmpty());

    QProcessEnvironment env = environment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(QDir::rootPath());
    // Sets the soft and the hard limit, so the program cannot raise its own. prlimit then becomes
    // the program, which keeps processId valid for the signal and for the processor time.
    program.start("prlimit", {"--nofile=1024:1024", "--", exe});
    ASSERT_TRUE(program.waitForStarted(10000));
    ASSERT_TRUE(waitForQuitHandlers(program, 10000));
    QThread::msleep(300); // listening

    // This process needs room for its own end of every call.
    rlimit files = {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    const rlimit filesBefore = files;
    // Raises this process's soft limit as far as the hard one allows; the former limit is restored
    // at the end of the test.
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Callers come as fast as the program lets them in, for three seconds.
    std::vector<int> callers;
    QElapsedTimer flooding;
    flooding.start();
    // 1100 callers would exceed the program's 1024 files. It may let in fewer, so the time limit
    // ends the loop as well, and the check afterwards asks for at least one.
    while (callers.size() < 1100 && flooding.elapsed() < 3000) {
        // Without blocking, connect fails at once when the queue is full instead of stopping the
        // test there.
        const int caller = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (caller < 0) break;
        if (::connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            callers.push_back(caller);
        } else {
            ::close(caller);
            QThread::usleep(500); // the queue is full
        }
    }
    EXPECT_GT(callers.size(), 0u) << "nobody got through to be idle";

    // Measured after the flood, so the cost of accepting the callers is left out and just the idle
    // time counts.
    const double before = cpuSeconds(program.processId());
    QThread::sleep(5);
    const double used = cpuSeconds(program.processId()) - before;
    // cpuSeconds gives -1 when it cannot read the process; that would make the difference
    // meaningless.
    EXPECT_GE(before, 0);
    EXPECT_LT(used, 0.5) << "seconds of processor time over 5 s of idle callers";

    ::kill(pid_t(program.processId()), SIGTERM);
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    // The callers are still connected during the shut-down and are closed only after these checks,
    // so the files were saved with those connections open.
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), draft.rewritten);
    // The test did not put this file there, so its presence comes from the program's own save.
    EXPECT_TRUE(QFile::exists(folder.filePath("korinto.ini")));
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path))) << "the socket was left behind";
    for (int caller : callers)
        ::close(caller);
    ::setrlimit(RLIMIT_NOFILE, &filesBefore);
}

} // namespace
