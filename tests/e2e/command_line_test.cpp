// The real executable asked for help, its version or its menu entry, and started without a display.
#include "command_line.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs a copy of the executable with the display variables removed and gathers its exit status and
// output in an Outcome, which the tests compare with the expected answers. Another test calls
// commandline::displayAvailable in this process under a changed environment. The desktop entry
// tests have the program install its entry below a temporary XDG_DATA_HOME, then either validate
// and launch that entry or check that an unwritable folder name was refused with nothing created.
struct Outcome {
    // Stays -1 when the program fails to start, times out or crashes. A process on Linux exits
    // with 0 to 255, so -1 cannot match a real code.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the executable as from an ssh login: no display and no Qt platform chosen.
Outcome runWithoutDisplay(const QString& exe, const QStringList& arguments,
                          const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    // Added after the removals, so a caller can put back one of the removed variables.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, arguments);
    Outcome run;
    // False both on a failed start and after 20 seconds. The kill and second wait end the process
    // before p is destroyed, and the caller gets status -1 with empty output.
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    // exitCode means something only after a normal exit, so a crash is turned into -1 here.
    run.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = p.readAllStandardOutput();
    run.err = p.readAllStandardError();
    return run;
}

class CommandLine : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString exe;

    void SetUp() override {
        exe = folder.filePath("korinto");
        // QFile::copy carries the permissions over, so the copy can be executed. A failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(QFile::copy(KORINTO_EXE, exe));
    }

    QStringList folderFiles() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    }
};

TEST_F(CommandLine, AnswersWithoutADisplayAndWritesNothing) {
    struct Case {
        QStringList arguments;
        int status;
        // This and errStart are compared as UTF-8 bytes and only as prefixes, which leaves the
        // rest of the wording free to change.
        QByteArray outStart;
        QByteArray errStart;
    };
    // The statuses tell the outcomes apart: 0 for an answer on standard output, 2 for an option
    // the program does not know, 1 when there is no display to open the window on.
    const Case cases[] = {
        {{"--help"}, 0, "使い方: korinto", ""},
        {{"-h"}, 0, "使い方: korinto", ""},
        {{"--version"}, 0, "Korinto 3.1\n", ""},
        {{"--verison"}, 2, "", "korinto: 使えないオプションです。"},
        {{}, 1, "", "korinto: Korinto の画面を開くにはグラフィカルなデスクトップのセッション"},
    };
    for (const Case& c : cases) {
        const QString name = c.arguments.join(u' ');
        const Outcome run = runWithoutDisplay(exe, c.arguments);
        EXPECT_EQ(run.status, c.status) << name.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.outStart)) << name.toStdString() << ": " << run.out.data();
        EXPECT_TRUE(run.err.startsWith(c.errStart)) << name.toStdString() << ": " << run.err.data();
        // An error must be one line ending in a newline, so a second message, such as one from Qt,
        // fails the case.
        EXPECT_EQ(run.err.count('\n'), c.errStart.isEmpty() ? 0 : 1) << name.toStdString();
        // The whole list is compared, so the executable must be the only file. The cases share the
        // folder, and a file left by one fails the later ones too.
        EXPECT_EQ(folderFiles(), QStringList{"korinto"})
            << name.toStdString() << ": a file was written";
    }
}

TEST(DisplayCheck, FollowsThePlatformChosen) {
    struct Case {
        const char* platformEnv;
        QStringList arguments;
        const char* display;
        bool available;
    };
    // The -platform argument outranks the variable: xcb with "-platform offscreen" needs no
    // display. In a list one usable platform is enough, so "wayland;xcb" passes on DISPLAY alone
    // while "wayland" by itself does not.
    const Case cases[] = {
        {"", {}, "", false},
        {"", {}, ":0", true},
        {"offscreen", {}, "", true},
        {"xcb", {"-platform", "offscreen"}, "", true},
        {"wayland;xcb", {}, ":1", true},
        {"wayland", {}, ":1", false},
    };
    // The environment belongs to the whole test process. The loop uses EXPECT, not ASSERT, so a
    // failing case still reaches the lines that put the values back.
    const QByteArray savedPlatform = qgetenv("QT_QPA_PLATFORM");
    const QByteArray savedDisplay = qgetenv("DISPLAY");
    const QByteArray savedWayland = qgetenv("WAYLAND_DISPLAY");
    // Left set, a Wayland session on the developer's machine could decide the "wayland" cases
    // instead of the table.
    qunsetenv("WAYLAND_DISPLAY");
    for (const Case& c : cases) {
        qputenv("QT_QPA_PLATFORM", c.platformEnv);
        qputenv("DISPLAY", c.display);
        EXPECT_EQ(commandline::displayAvailable(c.arguments), c.available)
            << c.platformEnv << " " << c.arguments.join(u' ').toStdString() << " " << c.display;
    }
    qputenv("QT_QPA_PLATFORM", savedPlatform);
    qputenv("DISPLAY", savedDisplay);
    qputenv("WAYLAND_DISPLAY", savedWayland);
}

// The entry is written for folders of any name, validates, and a real desktop launcher started
// from it runs the program in its folder.
TEST(DesktopEntry, StartsTheProgramFromAnyFolderName) {
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    // Most of these names hold a character with a meaning in the entry's format or its Exec line:
    // a percent sign starts a field code there, and blanks, quotes, dollars, backticks and
    // backslashes need quoting or escaping.
    for (const QString& folderName :
         {QStringLiteral("plain"), QStringLiteral("with blank"), QStringLiteral("100%"),
          QStringLiteral("$HOME"), QStringLiteral("say \"hi\""), QStringLiteral("back\\slash"),
          QStringLiteral(" lead`tick`"), QStringLiteral("送信フォルダー"),
          QStringLiteral("tab\tand\nline")}) {
        const std::string name = folderName.toStdString();
        // A new root for each name holds the program, the entry and the started file, so no name
        // can pass on what an earlier one left.
        QTemporaryDir root;
        const QString folder = root.filePath(folderName);
        ASSERT_TRUE(QDir().mkpath(folder)) << name;
        const QString exe = folder + QStringLiteral("/korinto");
        ASSERT_TRUE(QFile::copy(KORINTO_EXE, exe)) << name;
        QProcessEnvironment extra;
        // Sends the entry to data/applications under root instead of the menu of the user running
        // the tests.
        extra.insert("XDG_DATA_HOME", root.filePath("data"));
        const Outcome run = runWithoutDisplay(exe, {"--install-desktop-entry"}, extra);
        ASSERT_EQ(run.status, 0) << name << ": " << run.err.toStdString();
        const QString entry = root.filePath("data/applications/korinto.desktop");
        ASSERT_TRUE(QFile::exists(entry)) << name;

        QProcess validate;
        validate.start(validator, {entry});
        ASSERT_TRUE(validate.waitForFinished(20000));
        EXPECT_EQ(validate.exitCode(), 0)
            << name << ": " << validate.readAllStandardOutput().toStdString();

        // The program is swapped for a script that says where it was started and from where.
        QFile::remove(exe);
        QFile script(exe);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // $0 is the path the script was started by and $PWD its working directory. Both are
        // quoted, so blanks, tabs and newlines in the folder name reach the file unchanged.
        script.write("#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$PWD\" > \"$KORINTO_STARTED\"\n");
        // Closing writes out the buffered script, and Linux can refuse to execute a file that is
        // still open for writing.
        script.close();
        // A file created by open has no execute permission, without which the launcher could not
        // start it.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        const QString started = root.filePath("started");
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The launcher passes its environment on to what it starts, which is how the script learns
        // where to write.
        env.insert("KORINTO_STARTED", started);
        launcher.setProcessEnvironment(env);
        launcher.start("/usr/bin/python3",
                       {"-c",
                        "import sys, gi; gi.require_version('Gio', '2.0');"
                        "from gi.repository import Gio;"
                        "app = Gio.DesktopAppInfo.new_from_filename(sys.argv[1]);"
                        "sys.exit(0 if app and app.launch([], None) else 1)",
                        entry});
        ASSERT_TRUE(launcher.waitForFinished(20000));
        ASSERT_EQ(launcher.exitCode(), 0) << name << ": " << launcher.readAllStandardError().data();
        QFile out(started);
        // launch returns without waiting for the program, so the file may appear later than the
        // launcher's exit. The wait is at most 100 times 50 ms, 5 seconds.
        for (int i = 0; i < 100 && !out.exists(); ++i)
            QThread::msleep(50);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly)) << name << ": the program was not started";
        // For "with blank" this is root/with blank/korinto on one line and root/with blank on the
        // next: the entry must give both the command and the working directory.
        EXPECT_EQ(QString::fromUtf8(out.readAll()), exe + u'\n' + folder + u'\n') << name;
    }
}

// A folder whose name an entry cannot hold (not UTF-8, or a control character the format has no
// escape for) is refused before anything is written: nothing half-right lands in the menu.
TEST(DesktopEntry, RefusesAFolderNameItCannotWrite) {
    const struct {
        const char* what;
        // Bytes, because a QString cannot hold names that are not UTF-8. One literal is split in
        // two because \x takes every hex digit after it and would swallow the b.
        QByteArray folderName;
    } cases[] = {
        {"Latin-1", "caf\xe9"},
        {"Shift_JIS", "\x91\x97\x90\x4d"},
        {"a lone continuation byte", "a\x80"
                                     "b"},
        {"a control character", "bell\x07"},
        {"delete", "del\x7f"},
    };
    for (const auto& c : cases) {
        QTemporaryDir root;
        // On Linux a std::filesystem::path keeps the bytes as given, where the QString paths of
        // QDir and QFile would alter them.
        const std::filesystem::path folder =
            std::filesystem::path(QFile::encodeName(root.path()).toStdString()) /
            c.folderName.toStdString();
        ASSERT_TRUE(std::filesystem::create_directory(folder)) << c.what;
        const std::filesystem::path exe = folder / "korinto";
        std::filesystem::copy_file(QFile::encodeName(QStringLiteral(KORINTO_EXE)).toStdString(),
                                   exe);
        // Started through a link of a plain name: the system still runs it from its own folder.
        const QString link = root.filePath("link");
        std::filesystem::create_symlink(exe, QFile::encodeName(link).toStdString());
        QProcessEnvironment extra;
        extra.insert("XDG_DATA_HOME", root.filePath("data"));
        const Outcome run = runWithoutDisplay(link, {"--install-desktop-entry"}, extra);
        EXPECT_EQ(run.status, 1) << c.what << ": " << run.out.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << c.what << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.startsWith("korinto: フォルダーの名前に UTF-8 でない文字か制御文字"))
            << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << c.what << ": " << run.err.toStdString();
        // The root is new and the test itself never creates data, so even an empty folder there
        // would come from the program.
        EXPECT_FALSE(QFileInfo::exists(root.filePath("data")))
            << c.what << ": something was written";
    }
}

} // namespace
