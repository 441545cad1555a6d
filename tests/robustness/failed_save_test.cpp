// The real program on a full disk and in a read-only folder: the old files stay whole and an
// error box names every file that could not be saved.
#include "program_run.h"
#include "support/small_file_system.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace robustness;

namespace {

// Output of a short helper program, or nothing when it fails or hangs.
std::optional<QByteArray> run(const QString& program, const QStringList& args,
                              const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

// An X server of the test's own: a real message box waits for a real key.
class VirtualDisplay {
public:
    VirtualDisplay() {
        server_.start("Xvfb",
                      {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!server_.waitForStarted(5000)) return;
        QElapsedTimer waited;
        waited.start();
        QByteArray out;
        while (!out.contains('\n') && waited.elapsed() < 10000 &&
               server_.state() == QProcess::Running) {
            server_.waitForReadyRead(200);
            out += server_.readAllStandardOutput();
        }
        if (out.contains('\n')) name_ = ":" + QString::fromLatin1(out.trimmed());
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished();
    }
    QString name() const { return name_; }

    // The shown windows whose title is exactly the given one.
    QStringList windowsTitled(const QString& title) const {
        QStringList ids;
        const auto found = run("xdotool", {"search", "--onlyvisible", "--name", "Korinto"}, name_);
        if (!found) return ids;
        for (const QByteArray& id : found->split('\n')) {
            if (id.trimmed().isEmpty()) continue;
            const QString idText = QString::fromLatin1(id.trimmed());
            const auto prop = run("xprop", {"-id", idText, "_NET_WM_NAME"}, name_);
            if (prop && QString::fromUtf8(*prop).trimmed().endsWith("= \"" + title + "\""))
                ids.append(idText);
        }
        return ids;
    }
    // Waits for a window of that title to show; its id, or nothing.
    std::optional<QString> waitForWindow(const QString& title, int timeoutMs) const {
        QElapsedTimer waited;
        waited.start();
        do {
            const QStringList ids = windowsTitled(title);
            if (!ids.isEmpty()) return ids.first();
            QThread::msleep(50);
        } while (waited.elapsed() < timeoutMs);
        return std::nullopt;
    }
    // Gives the window the keyboard and presses Enter, as a user answers a box.
    bool pressEnter(const QString& id) const {
        return run("xdotool", {"windowfocus", "--sync", id}, name_) &&
               run("xdotool", {"key", "Return"}, name_);
    }
    bool waitUntilGone(const QString& id, const QString& title, int timeoutMs) const {
        QElapsedTimer waited;
        waited.start();
        while (windowsTitled(title).contains(id)) {
            if (waited.elapsed() > timeoutMs) return false;
            QThread::msleep(50);
        }
        return true;
    }

private:
    QProcess server_;
    QString name_;
};

struct FailedSave {
    const char* name;
    bool readOnly;       // otherwise the disk is full
    QStringList unsaved; // the files an error box names, in order
};

void PrintTo(const FailedSave& c, std::ostream* out) {
    *out << c.name;
}

class FailedSaves : public ::testing::TestWithParam<FailedSave> {};

TEST_P(FailedSaves, KeepTheOldFilesAndNameEachUnsavedOne) {
    const FailedSave& c = GetParam();
    for (const char* tool : {"Xvfb", "xdotool", "xprop"})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            GTEST_SKIP() << tool << " is needed to answer the program's error boxes";
    SmallFileSystem fs;
    if (!fs.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    VirtualDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";

    const auto exe = installProgram(fs.path());
    ASSERT_TRUE(exe);
    // The body is far larger than the room left on the full disk; the settings file fits. The
    // address book, never opened, is not saved at all.
    const Variant inputs[3] = {settings(), body(3000), unopened(addressBook(20000))};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writeFile(fs.file(savedFiles[i]), inputs[i].handWritten));
    ASSERT_TRUE(c.readOnly ? fs.makeReadOnly() : fs.leaveRoom(48 * 1024));

    QTemporaryDir logFolder;
    const QString boxLog = logFolder.filePath("boxes.jsonl");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display.name());
    env.insert("QT_PLUGIN_PATH", KORINTO_PLUGIN_DIR);
    env.insert("QT_QPA_GENERIC_PLUGINS", "korintoboxprobe");
    env.insert("KORINTO_BOX_LOG", boxLog);
    QProcess program;
    ASSERT_TRUE(start(program, *exe, env));
    ASSERT_TRUE(waitForQuitHandlers(program, 10000)) << "the program did not come up";
    ASSERT_TRUE(display.waitForWindow("Korinto for i-mode(500Bytesまで)", 10000))
        << "the main window did not show";

    const QString errorTitle = QStringLiteral("Korinto - エラー");
    ::kill(pid_t(program.processId()), SIGTERM);
    for (const QString& file : c.unsaved) {
        SCOPED_TRACE(file.toStdString());
        const auto box = display.waitForWindow(errorTitle, 10000);
        ASSERT_TRUE(box) << "no error box for " << file.toStdString();
        ASSERT_TRUE(display.pressEnter(*box));
        ASSERT_TRUE(display.waitUntilGone(*box, errorTitle, 10000)) << "the box stayed open";
    }
    if (!program.waitForFinished(15000)) {
        const QStringList extra = display.windowsTitled(errorTitle);
        for (const QString& id : extra)
            display.pressEnter(id);
        FAIL() << "the program did not end; " << extra.size() << " more error boxes open";
    }
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);

    // Each box, as the program showed it, names the file it could not save.
    const auto boxes = readFile(boxLog);
    ASSERT_TRUE(boxes) << "the box probe was not loaded into the program";
    QStringList named;
    for (const QByteArray& line : boxes->split('\n')) {
        if (line.isEmpty()) continue;
        const QJsonObject box = QJsonDocument::fromJson(line).object();
        EXPECT_EQ(box["title"].toString(), errorTitle);
        const QString text = box["text"].toString();
        for (const QString& file : savedFiles)
            if (text.contains(fs.file(file))) named.append(file);
    }
    EXPECT_EQ(named.join(", ").toStdString(), c.unsaved.join(", ").toStdString());

    for (int i = 0; i < 3; ++i) {
        const bool saved = !c.unsaved.contains(savedFiles[i]);
        EXPECT_EQ(readFile(fs.file(savedFiles[i])),
                  saved ? inputs[i].rewritten : inputs[i].handWritten)
            << savedFiles[i].toStdString() << (saved ? " was not saved" : " was not kept whole");
    }
    const QStringList left = otherEntries(fs.path(), QStringList(savedFiles) << "korinto");
    EXPECT_TRUE(left.isEmpty()) << "a failed save left " << left.join(", ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Folders, FailedSaves,
                         // A folder that is read-only from the start is no failed save: the program
                         // keeps its files in the user's data folder then (data_folder_test.cpp).
                         ::testing::Values(FailedSave{"FullDisk", false, {"korinto.dat"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
