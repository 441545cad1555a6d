// The send log: the record by its switches, the date form, appending and the log menu entry.
#include "send/send_log.h"

#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "program.h"
#include "send/send_window.h"
#include "support/small_file_system.h"
#include "support/test_support.h"

#include "qt_printing.h"
#include "smtp_peer.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the log from its text up to its place in the program. The first tests pass fixed values
// to sendLogRecord and generalDateTime, so their results don't depend on the clock or on a file.
// The later ones use a fixture with a temporary program folder and a started main window, press
// its send button and then read mail.log back, watch the message boxes and look at the log entry's
// state. Settings go in through the shared appState(), so they have to be in place before the
// click that reads them.
const QString separator = QStringLiteral("@@") + QString(75, u'-') + QStringLiteral("@@");

TEST(SendLogTest, RecordLinesFollowTheSwitches) {
    struct Case {
        const char* label;
        // The switches are numbers, not booleans, and a field is written for 1 alone: the second
        // row passes 2 and -1 and still expects no field line.
        std::int16_t date, address, subject, message;
        QString body;
        QString expected;
    };
    // The end of a record whatever the switches say, and so the whole record when no field is on.
    // It opens with its own line break, which makes a blank line after the last field: an empty
    // body gives "Message: ", its line break, the empty body's line break, and then this one.
    const QString tail = "\r\n" + separator + "\r\n\r\n";
    const Case cases[] = {
        {"all", 1, 1, 1, 1, QStringLiteral("一行目\r\n二行目"),
         QStringLiteral("Date   : D\r\nTo     : a@b;c@d\r\nSubject: 件名\r\nMessage: \r\n"
                        "一行目\r\n二行目\r\n") +
             tail},
        {"none, and 2 is not 1", 0, 2, 0, -1, QStringLiteral("x"), tail},
        {"empty body", 0, 0, 0, 1, QString(), QStringLiteral("Message: \r\n\r\n") + tail},
        {"body ending in a line break", 0, 0, 1, 1, QStringLiteral("x\r\n"),
         QStringLiteral("Subject: 件名\r\nMessage: \r\nx\r\n\r\n") + tail},
    };
    for (const Case& c : cases) {
        AppState s;
        s.logDate = c.date;
        s.logAddress = c.address;
        s.logSubject = c.subject;
        s.logMessage = c.message;
        OutgoingMail m;
        m.recipients = QStringLiteral("a@b;c@d");
        m.subject = QStringLiteral("件名");
        m.body = c.body;
        // The date is handed in as ready text, so the letter D can stand in the expected record in
        // place of a real time.
        EXPECT_EQ(sendLogRecord(m, s, QStringLiteral("D")), c.expected) << c.label;
    }
}

TEST(SendLogTest, DateIsTheShortDateAndTheTimeWithSeconds) {
    // Day 22 can't pass for a month, and an hour below ten shows the padding: the Japanese form
    // expects 1:37:21, the German one 01:37:21, and the American one 1:37:21 with AM after it.
    const QDateTime t(QDate(2026, 12, 22), QTime(1, 37, 21));
    EXPECT_EQ(generalDateTime(t, QLocale(QLocale::Japanese, QLocale::Japan)),
              QStringLiteral("2026/12/22 1:37:21"));
    EXPECT_EQ(generalDateTime(t, QLocale(QLocale::German, QLocale::Germany)),
              QStringLiteral("22.12.26 01:37:21"));
    EXPECT_EQ(generalDateTime(t, QLocale(QLocale::English, QLocale::UnitedStates)),
              QStringLiteral("12/22/26 1:37:21 AM"));
}

// One send through the main window, wired as the program wires it, to a port where nothing
// listens; the send window is closed once the send is over.
void sendAndWait(MainWindow* main) {
    AppState& s = appState();
    s.smtpServer = QStringLiteral("127.0.0.1:1");
    s.mailAddress = QStringLiteral("me@example.jp");
    s.senderName = QStringLiteral("n");
    s.logOutput = true;
    control<DirectInputLineEdit>(main, "recipientBox")->setText(QStringLiteral("you@example.net"));
    control<QLineEdit>(main, "subjectBox")->setText(QStringLiteral("件名～"));
    control<QPushButton>(main, "sendButton")->click();
    auto* window = loadedWindow<SendWindow>();
    ASSERT_NE(window, nullptr);
    // The spy is attached after the click, so this relies on the send ending later, from the event
    // loop that wait() runs, and not inside click().
    QSignalSpy finished(window, &SendWindow::sendFinished);
    ASSERT_TRUE(finished.wait(10000));
    window->unload();
}

class SendLogWriteTest : public ::testing::Test {
protected:
    // Made with the fixture object, before SetUp starts the main window, so the window starts with
    // the temporary folder already in place.
    TempAppDir dir;
    MainWindow* main = nullptr;
    void SetUp() override { main = startMainWindow(); }
};

TEST_F(SendLogWriteTest, AppendsInCodePage932AndEnablesTheLogEntry) {
    appState().logSubject = 1;
    // The old line would be lost if the log were opened anew instead of appended to. It is written
    // after the window started, and the entry is still disabled on the next line: the file's
    // presence alone doesn't enable it.
    dir.write("mail.log", "old\r\n");
    ASSERT_FALSE(control<QAction>(main, "logAction")->isEnabled());

    sendAndWait(main);
    sendAndWait(main);
    // The first line break ends the subject line and the second begins the record's closing part.
    // With the subject switch alone set to 1, no other field appears.
    const QByteArray record = sjis("Subject: 件名～\r\n\r\n" + separator + "\r\n\r\n");
    EXPECT_EQ(dir.read("mail.log"), "old\r\n" + record + record);
    EXPECT_TRUE(control<QAction>(main, "logAction")->isEnabled());
}

// Where the file should be: a folder, or a FIFO that nobody reads (its open would wait for a
// reader) or that somebody does (the record would go to them and not into a log).
enum class NoLog { Folder, Fifo, ReadFifo };

// Adds the parameter through WithParamInterface, since the fixture is already a Test and
// TestWithParam would bring in that base a second time.
class FailedAppend : public SendLogWriteTest, public ::testing::WithParamInterface<NoLog> {};

TEST_P(FailedAppend, IsReportedAndLeavesTheEntryAlone) {
    AppState& s = appState();
    if (GetParam() == NoLog::Folder)
        ASSERT_TRUE(QDir(dir.path()).mkdir("mail.log"));
    else
        ASSERT_EQ(::mkfifo(QFile::encodeName(s.logPath).constData(), 0644), 0);
    // A non-blocking open for reading succeeds at once with no writer there. The reader has to
    // exist before the append, or this case would be the same as the plain FIFO.
    const int reader = GetParam() == NoLog::ReadFifo
                           ? ::open(QFile::encodeName(s.logPath).constData(), O_RDONLY | O_NONBLOCK)
                           : -1;
    if (GetParam() == NoLog::ReadFifo) {
        ASSERT_GE(reader, 0);
    }
    MessageBoxSpy boxes;
    OutgoingMail mail;
    // First the function is called directly, then sendAndWait takes the same failure through the
    // window. Each must add exactly one box, hence the counts of 1 and 2.
    EXPECT_FALSE(appendSendLog(mail, s));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].text, logFailureMessage(s.logPath));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Korinto - エラー"));

    sendAndWait(main);
    ASSERT_EQ(boxes.boxes.size(), 2);
    EXPECT_EQ(boxes.boxes[1].text, logFailureMessage(s.logPath));
    EXPECT_FALSE(control<QAction>(main, "logAction")->isEnabled());
    if (reader >= 0) {
        char got;
        // With nothing written, read gives 0 when no writer has the FIFO open, or -1 when one
        // does. A result of 1 means that a byte of the record arrived.
        EXPECT_LE(::read(reader, &got, 1), 0) << "a record went into the FIFO";
        ::close(reader);
    }
}

std::string noLogName(const ::testing::TestParamInfo<NoLog>& info) {
    // Indexed by the enumerator's value, so the names must stay in the order of NoLog.
    constexpr const char* names[] = {"Folder", "Fifo", "ReadFifo"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(NoRegularFile, FailedAppend,
                         ::testing::Values(NoLog::Folder, NoLog::Fifo, NoLog::ReadFifo), noLogName);

// A full disk: the log opens and its write fails. The mail went, and the window says so.
TEST_F(SendLogWriteTest, AnAppendToAFullDiskIsReportedAndTheSendStandsAsSent) {
    AppState& s = appState();
    // A log that fills its last page whole, on a file system with no page left for the record.
    SmallFileSystem disk;
    ASSERT_TRUE(disk.mounted()) << "a file system of the test's own needs root";
    // 4096 bytes fill one page of that size to its end, so even a single further byte needs a new
    // page.
    const QByteArray old(4096, 'x');
    QFile log(disk.file(QStringLiteral("mail.log")));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly) && log.write(old) == old.size());
    // Closing flushes QFile's buffer; the old bytes must be on the disk before the remaining room
    // is taken away.
    log.close();
    ASSERT_TRUE(disk.leaveRoom(0));
    // The program keeps its usual log path, which is now a link to the file on the full disk.
    ASSERT_TRUE(QFile::link(log.fileName(), s.logPath));
    const auto peer = SmtpPeer::sink();
    ASSERT_TRUE(peer->started());
    s.smtpServer = peer->server();
    s.mailAddress = QStringLiteral("me@example.jp");
    s.senderName = QStringLiteral("n");
    s.logOutput = true;
    control<DirectInputLineEdit>(main, "recipientBox")->setText(QStringLiteral("you@example.net"));
    MessageBoxSpy boxes;
    control<QPushButton>(main, "sendButton")->click();
    auto* window = loadedWindow<SendWindow>();
    ASSERT_NE(window, nullptr);
    QSignalSpy finished(window, &SendWindow::sendFinished);
    QSignalSpy logged(window, &SendWindow::logWritten);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(mailtransport::lastSend().outcome.accepted);
    EXPECT_EQ(peer->messages().size(), 1);
    EXPECT_EQ(control<QLabel>(window, "statusLabel")->text(), QStringLiteral("送信しました。"));
    EXPECT_EQ(boxes.texts(), QStringList{logFailureMessage(s.logPath)});
    // The signal for a written log must stay away, and the entry stays disabled with it.
    EXPECT_EQ(logged.size(), 0);
    EXPECT_FALSE(control<QAction>(main, "logAction")->isEnabled());
    // An unchanged size also rules out part of a record left at the end.
    EXPECT_EQ(QFileInfo(log.fileName()).size(), old.size()) << "the old log is as it was";
    window->unload();
}

} // namespace
