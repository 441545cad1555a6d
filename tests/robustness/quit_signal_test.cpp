// The real program told to quit while each of its message boxes and modal dialogs is open: it
// closes them, saves, and ends with status 0.
#include "program_run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

using namespace robustness;

namespace {

struct OpenWindow {
    const char* name;
    const char* steps;   // how the probe reaches it, a group for each window shown in turn
    const char* shown;   // the window's object name, or for a message box its text's start
    bool unreadableBook; // a folder in place of address1.dat: the start-up names it in a box
    bool sendLogFails;   // logging on to a mail.log that is a folder, the server refusing at once
};

const OpenWindow openWindows[] = {
    {"StartUpUnreadableFileBox", "", "次のファイルを読み込めませんでした。", true, false},
    {"SendRefusalBox", "sendButton", "送信先のメールアドレスが指定されていません。", false, false},
    {"SendLogFailureBox", "recipientBox=you@example.jp;sendButton",
     "次のファイルに書き込めませんでした。", false, true},
    {"HelpMissingBox", "helpAction", "ヘルプファイルが見つかりません。", false, false},
    {"EnvironmentDialog", "environmentAction", "EnvironmentDialog", false, false},
    {"MailSettingsDialog", "mailSettingsAction", "MailSettingsDialog", false, false},
    {"AboutBox", "aboutAction", "AboutBox", false, false},
    {"AddressBook", "addressBookAction", "AddressBookWindow", false, false},
    {"EntryDialogOverTheBook", "addressBookAction|addButton", "AddEntryDialog", false, false},
    {"BoxOverEntryDialogOverTheBook", "addressBookAction|addButton|okButton",
     "メールアドレスが入力されていません。", false, false},
};

struct Case {
    OpenWindow window;
    int signal;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.window.name << " " << (c.signal == SIGTERM ? "SIGTERM" : "SIGHUP");
}

// Whether the last window the program showed is the one named.
bool lastShownIs(const QString& windowLog, const QString& shown) {
    const auto bytes = readFile(windowLog);
    if (!bytes) return false;
    const QList<QByteArray> lines = bytes->trimmed().split('\n');
    const QJsonObject last = QJsonDocument::fromJson(lines.last()).object();
    return last["name"].toString() == shown || last["text"].toString().startsWith(shown);
}

class QuitWhileOpen : public ::testing::TestWithParam<Case> {};

TEST_P(QuitWhileOpen, ClosesItSavesAndEndsWithStatusZero) {
    const OpenWindow& w = GetParam().window;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto exe = installProgram(folder.path());
    ASSERT_TRUE(exe);
    Variant ini = settings();
    // Nothing listens on the discard port: a send fails at once.
    for (QByteArray* bytes : {&ini.handWritten, &ini.rewritten})
        bytes->replace("smtp.example.jp", "127.0.0.1:9");
    if (w.sendLogFails) {
        ini.handWritten.replace("[Log Output]\r\nfalse", "[Log Output]\r\ntrue");
        ini.rewritten.replace("[Log Output]\r\nFalse", "[Log Output]\r\nTrue");
    }
    const Variant body = robustness::body(3);
    const Variant book = addressBook(3);
    ASSERT_TRUE(writeFile(folder.filePath("korinto.ini"), ini.handWritten));
    ASSERT_TRUE(writeFile(folder.filePath("korinto.dat"), body.handWritten));
    if (w.unreadableBook)
        ASSERT_TRUE(QDir(folder.path()).mkdir("address1.dat"));
    else
        ASSERT_TRUE(writeFile(folder.filePath("address1.dat"), book.handWritten));
    if (w.sendLogFails) {
        ASSERT_TRUE(QDir(folder.path()).mkdir("mail.log"));
    }

    QTemporaryDir logFolder;
    const QString windowLog = logFolder.filePath("windows.jsonl");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", KORINTO_PLUGIN_DIR);
    env.insert("QT_QPA_GENERIC_PLUGINS", "korintoboxprobe");
    env.insert("KORINTO_WINDOW_LOG", windowLog);
    env.insert("KORINTO_PROBE_STEPS", w.steps);
    QProcess program;
    ASSERT_TRUE(start(program, *exe, env));
    ASSERT_TRUE(waitForQuitHandlers(program, 10000)) << "the program did not come up";
    QElapsedTimer waited;
    waited.start();
    while (!lastShownIs(windowLog, QString::fromUtf8(w.shown))) {
        ASSERT_EQ(program.state(), QProcess::Running) << "the program ended first";
        ASSERT_LT(waited.elapsed(), 15000)
            << "never shown; shown: " << readFile(windowLog).value_or("").toStdString();
        QThread::msleep(20);
    }
    // The window's own loop is running once its first turn is over.
    QThread::msleep(200);

    ::kill(pid_t(program.processId()), GetParam().signal);
    ASSERT_TRUE(program.waitForFinished(10000)) << "the program did not end";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "the program crashed";
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(folder.filePath("korinto.ini")), ini.rewritten);
    EXPECT_EQ(readFile(folder.filePath("korinto.dat")), body.rewritten);
    if (!w.unreadableBook) {
        // The book's file holds the book, as it was read or rewritten.
        const auto saved = readFile(folder.filePath("address1.dat"));
        EXPECT_TRUE(saved == book.handWritten || saved == book.rewritten);
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const OpenWindow& w : openWindows)
        for (int signal : {SIGTERM, SIGHUP})
            out.push_back({w, signal});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryBoxAndDialog, QuitWhileOpen, ::testing::ValuesIn(cases()),
                         [](const auto& info) {
                             return std::string(info.param.window.name) +
                                    (info.param.signal == SIGTERM ? "_Sigterm" : "_Sighup");
                         });

} // namespace
