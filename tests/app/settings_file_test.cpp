// The settings file: writer and reader line for line, the old layout's upgrade, damaged files.
#include "app/settings_file.h"

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using namespace settingsfile;

// The start-up values before the file is read.
AppState startUpState() {
    // applyTo overwrites only what the file supplied, so a 250 or NoLimit in a summary can come
    // from here. The cases with a rejected limit depend on this value.
    AppState s;
    s.maxCharacters = 250;
    s.carrier = Carrier::noLimit();
    return s;
}

// A dash marks a value that was not read, which keeps it apart from a stored 0.
QString opt(const std::optional<std::int32_t>& v) {
    return v ? QString::number(*v) : "-";
}

// What a file gives the program: the window's items as read, the settings as applied.
std::string summary(const Stored& stored) {
    // Each arg call fills the lowest-numbered markers still open, so the calls must stay in the
    // order %1 to %17. The window items come straight from Stored, while the settings go through
    // applyTo first and so show the start-up value where the file gave none.
    AppState s = startUpState();
    applyTo(s, stored);
    return QStringLiteral("state=%1 top=%2 left=%3 height=%4 width=%5 | %6 %7 %8 | %9 %10 %11 | "
                          "subject=%12 | log=%13 %14%15%16%17")
        .arg(windowStateOf(stored.value(&WindowItems::windowState)))
        .arg(opt(stored.value(&WindowItems::top)), opt(stored.value(&WindowItems::left)),
             opt(stored.value(&WindowItems::height)), opt(stored.value(&WindowItems::width)))
        .arg(s.carrier.text())
        .arg(s.maxCharacters)
        .arg(s.countLineBreaks ? "True" : "False")
        .arg(s.smtpServer, s.mailAddress, s.senderName,
             stored.value(&WindowItems::subject).value_or("-"))
        .arg(s.logOutput ? "True" : "False")
        .arg(s.logDate)
        .arg(s.logAddress)
        .arg(s.logSubject)
        .arg(s.logMessage)
        .toStdString();
}

// The four blanks between the bars are three empty strings (server, address, name) with their
// separators. The digits after the log switch are date, address, subject and message.
const char* const defaultsSummary =
    "state=0 top=- left=- height=- width=- | NoLimit 250 False |    | subject=- | log=False 0000";

// A current file in the writer's layout, with one line replaced where a case asks.
QStringList sampleLines() {
    // Two heading lines and 17 key and value pairs make 36 lines. Counted from 0, keys sit at even
    // indexes and values at odd ones: the limit is index 15, the name 23, the subject 25, the log
    // switch 27. The tests below rely on these positions.
    return {"Korinto ver 3.1", "",
            "[WindowState]",   "0",
            "[Top]",           "1200",
            "[Left]",          "37500",
            "[Height]",        "4500",
            "[Width]",         "6600",
            "[Terminal]",      "i-mode",
            "[intMaxString]",  "250",
            "[Enter]",         "True",
            "[SMTP Server]",   "smtp.example.jp:587",
            "[Mail Address]",  "me@example.jp",
            "[Name]",          "山田 花子",
            "[Mail Subject]",  "件名 ～テスト",
            "[Log Output]",    "True",
            "[Log Date]",      "1",
            "[Log Address]",   "0",
            "[Log Subject]",   "1",
            "[Log Message]",   "1"};
}
const char* const sampleSummary =
    "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | smtp.example.jp:587 "
    "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011";

// lineNumber counts from 1 as an editor does, so 16 replaces index 15, the limit's value. The
// cases that index the list directly count from 0.
QStringList sampleWith(int lineNumber, const QString& value) {
    QStringList lines = sampleLines();
    lines[lineNumber - 1] = value;
    return lines;
}

TEST(SettingsFile, WritesThirtySixLinesInCodePage932WithCrLf) {
    const AppState s = startUpState();
    // The empty subject, like the empty server, address and name, must still be written as a blank
    // line. Dropping one would shift every later value, since the reader goes by position.
    const WindowItems window{0, 300, 450, 4500, 6600, QString()};
    const QByteArray expected =
        "Korinto ver 3.1\r\n\r\n[WindowState]\r\n0\r\n[Top]\r\n300\r\n[Left]\r\n450\r\n"
        "[Height]\r\n4500\r\n[Width]\r\n6600\r\n[Terminal]\r\nNoLimit\r\n[intMaxString]\r\n250\r\n"
        "[Enter]\r\nFalse\r\n[SMTP Server]\r\n\r\n[Mail Address]\r\n\r\n[Name]\r\n\r\n"
        "[Mail Subject]\r\n\r\n[Log Output]\r\nFalse\r\n[Log Date]\r\n0\r\n[Log Address]\r\n0\r\n"
        "[Log Subject]\r\n0\r\n[Log Message]\r\n0\r\n";
    EXPECT_EQ(content(s, window), expected);
    EXPECT_EQ(lines(s, window).size(), lineCount);
}

TEST(SettingsFile, EveryValueSurvivesTheRoundTrip) {
    AppState s;
    s.carrier = Carrier::named("J-Phone");
    s.maxCharacters = 157;
    s.countLineBreaks = true;
    // The outer blanks are part of the value: text settings must come back untrimmed, unlike
    // numbers and booleans, which may have blanks around them.
    s.smtpServer = QStringLiteral(" [::1]:2525 ");
    s.mailAddress = QStringLiteral("me@example.jp");
    // Both the variant kanji and the half-width kana exist in code page 932, so this name must not
    // push the file into UTF-8. The test decodes the bytes as code page 932 directly and would
    // fail if it did.
    s.senderName = QStringLiteral("髙橋 ｱｲｳ");
    s.logOutput = true;
    s.logDate = 1;
    s.logAddress = 1;
    s.logSubject = 0;
    s.logMessage = 1;
    const WindowItems written{2, -450, 37500, 9000, 12345, QStringLiteral("件名～")};
    const QByteArray writtenBytes = content(s, written);

    const Stored back = parse(textfile::splitLines(cp932::decode(writtenBytes)));
    // Starts from 250 and NoLimit, so 157 and J-Phone can only have come from the file.
    AppState read = startUpState();
    applyTo(read, back);
    EXPECT_EQ(back.value(&WindowItems::windowState), 2);
    const WindowItems window{
        *back.value(&WindowItems::windowState), *back.value(&WindowItems::top),
        *back.value(&WindowItems::left),        *back.value(&WindowItems::height),
        *back.value(&WindowItems::width),       *back.value(&WindowItems::subject)};
    EXPECT_EQ((Placement{window.top, window.left, window.height, window.width}),
              (Placement{-450, 37500, 9000, 12345}));
    EXPECT_EQ(window.subject, QStringLiteral("件名～"));
    // Writing the read values again and comparing bytes covers the settings that have no
    // expectation of their own, such as the server's blanks and the four log switches.
    EXPECT_EQ(content(read, window), writtenBytes);
}

TEST(SettingsFile, AValueCodePage932CannotWriteMakesTheWholeFileMarkedUtf8) {
    const AppState s = startUpState();
    const QByteArray plain = content(s, WindowItems{0, 300, 450, 4500, 6600, QString()});
    const struct {
        const char* name;
        QString subject;
        QString server;
    } cases[] = {
        {"emoji in the subject", QStringLiteral("会議😀 ❤️"), QString()},
        {"zwj sequence and flag", QStringLiteral("👨‍👩‍👧🇯🇵"), QString()},
        {"kanji outside the code page in a hand-typed server", QString(),
         QStringLiteral("𠮷.example.jp")},
    };
    // The last case puts the unwritable character in a setting instead of the subject, so the
    // choice of encoding has to look at the whole file and not just at the window items.
    for (const auto& c : cases) {
        AppState state = s;
        state.smtpServer = c.server;
        const WindowItems window{0, 300, 450, 4500, 6600, c.subject};
        const QByteArray file = content(state, window);
        // An ASSERT, because the next check cuts off three bytes on the assumption that they are
        // the UTF-8 mark.
        ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF")) << c.name;
        // join puts line ends only between lines, so the final CR LF is added by hand. The text is
        // the same 36 lines as in the other encoding.
        EXPECT_EQ(file.mid(3), lines(state, window).join("\r\n").toUtf8() + "\r\n") << c.name;
        QHash<QString, QByteArray> kept;
        EXPECT_EQ(decodeLines(file, &kept), lines(state, window)) << c.name;
        // kept collects the bytes of lines that fail to decode. Here each line decodes, so nothing
        // may be recorded.
        EXPECT_TRUE(kept.isEmpty()) << c.name;
    }
    // A subject code page 932 can write keeps the file as it has always been.
    EXPECT_FALSE(plain.startsWith("\xEF\xBB\xBF"));
    EXPECT_FALSE(content(s, WindowItems{0, 300, 450, 4500, 6600, QStringLiteral("件名〜①ｱ")})
                     .startsWith("\xEF\xBB\xBF"));
}

TEST(SettingsFile, LinesThatDoNotDecodeKeepTheirBytesInEitherEncoding) {
    const AppState s = startUpState();
    // A name saved by an editor in the other encoding: UTF-8 bytes in a code page 932 file
    // (its last byte, 0x82, starts a code page 932 character that never comes), code page 932
    // bytes in a UTF-8 one.
    const QByteArray utf8Name = QStringLiteral("山あ").toUtf8();
    const QByteArray cp932Name = cp932::encode(u"山田");
    QStringList sample = lines(s, WindowItems{0, 300, 450, 4500, 6600, QString()});
    // Builds a file whose name line is in the wrong encoding. An empty start means code page 932,
    // the UTF-8 mark means UTF-8. The name goes in as raw bytes at index 23, while the other lines
    // are encoded to match the start.
    const auto fileWith = [&](const QByteArray& start, const QByteArray& name,
                              const QString& subject) {
        QByteArray file = start;
        for (int i = 0; i < lineCount; ++i) {
            file += i == 23 ? name
                            : textfile::encode(i == 25 ? subject : sample[i],
                                               start.isEmpty() ? textfile::Encoding::CodePage932
                                                               : textfile::Encoding::Utf8);
            file += "\r\n";
        }
        return file;
    };
    const QString emoji = QStringLiteral("😀");
    // The subject alone decides the encoding written back: an emoji needs UTF-8, an empty subject
    // fits code page 932. The four cases cover staying and switching in both directions, and the
    // name's bytes must be identical before and after in each.
    const struct {
        const char* name;
        QByteArray file;
        QString subject; // written back
        QByteArray rewritten;
    } cases[] = {
        {"code page 932 file stays", fileWith("", utf8Name, ""), "", fileWith("", utf8Name, "")},
        {"utf8 file stays", fileWith("\xEF\xBB\xBF", cp932Name, emoji), emoji,
         fileWith("\xEF\xBB\xBF", cp932Name, emoji)},
        {"code page 932 file becomes utf8", fileWith("", utf8Name, ""), emoji,
         fileWith("\xEF\xBB\xBF", utf8Name, emoji)},
        {"utf8 file becomes code page 932", fileWith("\xEF\xBB\xBF", cp932Name, emoji), "",
         fileWith("", cp932Name, "")},
    };
    for (const auto& c : cases) {
        // Carries the undecodable bytes from decodeLines to content. The state holds only the
        // damaged text with U+FFFD in it, from which the original bytes could not be rebuilt.
        QHash<QString, QByteArray> kept;
        AppState state = s;
        applyTo(state, parse(decodeLines(c.file, &kept)));
        EXPECT_EQ(kept.size(), 1) << c.name;
        EXPECT_TRUE(state.senderName.contains(QChar(0xFFFD))) << c.name;
        EXPECT_EQ(content(state, WindowItems{0, 300, 450, 4500, 6600, c.subject}, kept),
                  c.rewritten)
            << c.name;
    }
    // Once the file is UTF-8, a name that was UTF-8 all along reads as it was typed.
    AppState state = s;
    // This is the rewritten file of the third case above, read again. Its name line is now valid
    // in the file's encoding, so no bytes need keeping and the map can be a null pointer.
    applyTo(state, parse(decodeLines(fileWith("\xEF\xBB\xBF", utf8Name, emoji), nullptr)));
    EXPECT_EQ(state.senderName, QStringLiteral("山あ"));
}

TEST(SettingsFile, ReadsByPositionAndForgivesWhatDoesNotConvert) {
    const struct {
        const char* name;
        QStringList lines;
        const char* summary;
    } cases[] = {
        {"sample", sampleLines(), sampleSummary},
        {"no lines at all", {}, defaultsSummary},
        {"key lines edited or translated",
         [] {
             QStringList l = sampleLines();
             for (int i = 2; i < l.size(); i += 2)
                 l[i] = QStringLiteral("[キー%1]").arg(i);
             l[0] = "Other program ver 9.99";
             return l;
         }(),
         sampleSummary},
        {"blanks around numbers and booleans",
         [] {
             QStringList l = sampleWith(16, " 157 ");
             // Index 5 is the top, 17 the line break switch and 29 the log date. The date's 0
             // turns the digits from 1011 into 0011.
             l[5] = "\t-300 ";
             l[17] = " false ";
             l[29] = " 0 ";
             return l;
         }(),
         "state=0 top=-300 left=37500 height=4500 width=6600 | i-mode 157 False | "
         "smtp.example.jp:587 me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 0011"},
        {"fractions round half to even", sampleWith(16, "2.5"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 2 True | smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"booleans in any case, or numbers",
         [] {
             QStringList l = sampleWith(18, "tRUE");
             // The log switch takes a number as well, with 0 as False. The four switches below it
             // are read regardless, so the digits stay 1011.
             l[27] = "0";
             return l;
         }(),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 me@example.jp 山田 花子 | subject=件名 ～テスト | log=False 1011"},
        {"limit above 16383 keeps 250", sampleWith(16, "16384"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"negative limit keeps 250", sampleWith(16, "-1"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"limit 16383 is kept", sampleWith(16, "16383"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 16383 True | "
         "smtp.example.jp:587 me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"maximised", sampleWith(4, "2"),
         "state=2 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"state 3 opens normal", sampleWith(4, "3"), sampleSummary},
        {"state that is no number opens normal", sampleWith(4, "Maximized"), sampleSummary},
        {"geometry past 16 bits", sampleWith(12, "2147483647"),
         "state=0 top=1200 left=37500 height=4500 width=2147483647 | i-mode 250 True | "
         "smtp.example.jp:587 me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"geometry past 32 bits is not read", sampleWith(12, "2147483648"),
         "state=0 top=1200 left=37500 height=4500 width=- | i-mode 250 True | smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"a log switch past 16 bits keeps 0 and the rest still read", sampleWith(30, "40000"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 0011"},
        {"a value moved to another line is read as that line", sampleWith(14, "250"),
         "state=0 top=1200 left=37500 height=4500 width=6600 | 250 250 True | smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
        {"truncated after line 15", sampleLines().mid(0, 15),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 False |    | subject=- | "
         "log=False 0000"},
        {"lines after 36 are ignored", sampleLines() + QStringList{"[Extra]", "99"}, sampleSummary},
    };
    for (const auto& c : cases)
        EXPECT_EQ(summary(parse(c.lines)), std::string(c.summary)) << c.name;
}

TEST(SettingsFile, UpgradesOnlyTheOldLayoutRecognisedByLogOutputAnywhere) {
    QStringList inSubject = sampleLines().mid(0, 26);
    // The section name is looked for anywhere in a line, so a subject that merely mentions it
    // makes the file count as current.
    inSubject[25] = "re: [Log Output] の件";
    QStringList otherCase = sampleLines().mid(0, 26);
    otherCase[25] = "[log output]";
    const struct {
        const char* name;
        QStringList lines;
        bool current, upgrade;
    } cases[] = {
        {"current", sampleLines(), true, false},
        {"previous layout", sampleLines().mid(0, 26), false, true},
        {"longer, still without the section", sampleLines().mid(0, 26) << "x", false, true},
        {"inside the subject", inSubject, true, false},
        {"the key in other letter case", otherCase, false, true},
        {"cut short: no section on the wrong lines", sampleLines().mid(0, 25), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasCurrentLayout(c.lines), c.current) << c.name;
        EXPECT_EQ(needsUpgrade(c.lines), c.upgrade) << c.name;
    }
}

TEST(SettingsFile, AFrameOffEveryScreenComesWholeOntoTheNearest) {
    // In twips: a 1920 x 1080 screen, and a 1280 x 720 one to its right.
    const QRect primary(0, 0, 28800, 16200), right(28800, 0, 19200, 10800);
    const QList<QRect> both{primary, right};
    // Only the frame's top-left corner decides: at 16185, one pixel above the edge at 16200, the
    // frame stays although most of it hangs below. At 16200 it moves up to 16200 - 4800 = 11400.
    // In the case below the shorter monitor the corner is 700 below that one but 200 right of the
    // taller, so the taller wins and left becomes 28800 - 7200 = 21600.
    const struct {
        const char* what;
        QList<QRect> screens;
        Placement stored, expected; // top, left, height, width
    } cases[] = {
        {"on the screen", both, {1500, 3000, 4800, 7200}, {1500, 3000, 4800, 7200}},
        {"its corner on the last pixel row",
         both,
         {16185, 3000, 4800, 7200},
         {16185, 3000, 4800, 7200}},
        {"top at the screen's height", both, {16200, 3000, 4800, 7200}, {11400, 3000, 4800, 7200}},
        {"above the screen", both, {-300, 3000, 4800, 7200}, {0, 3000, 4800, 7200}},
        {"past the top-left corner", both, {-15, -15, 4800, 7200}, {0, 0, 4800, 7200}},
        {"on the second monitor", both, {1500, 30000, 4800, 7200}, {1500, 30000, 4800, 7200}},
        {"the second monitor unplugged",
         {primary},
         {1500, 30000, 4800, 7200},
         {1500, 21600, 4800, 7200}},
        {"far past the second monitor", both, {500, 100000, 4800, 7200}, {500, 40800, 4800, 7200}},
        {"below the shorter monitor, nearer the taller",
         both,
         {11500, 29000, 4800, 7200},
         {11400, 21600, 4800, 7200}},
        {"larger than the screen it lands on",
         {right},
         {1500, -40000, 12000, 36000},
         {0, 28800, 10800, 19200}},
        {"under a top panel",
         {QRect(0, 480, 28800, 15720)},
         {0, 3000, 4800, 7200},
         {480, 3000, 4800, 7200}},
        {"a monitor left of the primary",
         {primary, QRect(-19200, 0, 19200, 10800)},
         {1500, -10000, 4800, 7200},
         {1500, -10000, 4800, 7200}},
        {"the largest values a file holds",
         both,
         {2147483647, 2147483647, 4800, 7200},
         {6000, 40800, 4800, 7200}},
        {"the smallest", both, {-2147483647 - 1, -2147483647 - 1, 4800, 7200}, {0, 0, 4800, 7200}},
        {"no screen known", {}, {99999, 99999, 4800, 7200}, {99999, 99999, 4800, 7200}},
    };
    for (const auto& c : cases) {
        // The extreme stored values need care with overflow: 0 minus the smallest is 2147483648,
        // one more than 32 bits hold. With no screens the placement must come back unchanged.
        const Placement placed = placeOnScreens(c.stored, c.screens);
        EXPECT_EQ(
            QList<int>({placed.top, placed.left, placed.height, placed.width}),
            QList<int>({c.expected.top, c.expected.left, c.expected.height, c.expected.width}))
            << c.what;
    }
}

// A desktop smaller than the window's minimum still gives the window its minimum.
TEST(SettingsFile, AStoredSizeIsBoundedToTheDesktopButNeverBelowTheMinimum) {
    // The minimum has to be applied last: 99999 is first cut to the 4800 available and then raised
    // to 6390. The other order would give 4800. std::clamp does not fit here, because its lower
    // bound must not exceed its upper one.
    const struct {
        std::int32_t stored, minimum, available, expected;
    } cases[] = {{7200, 6390, 15360, 7200},
                 {99999, 6390, 15360, 15360},
                 {0, 6390, 15360, 6390},
                 {99999, 6390, 4800, 6390}};
    for (const auto& c : cases)
        EXPECT_EQ(boundSize(c.stored, c.minimum, c.available), c.expected)
            << c.stored << " on " << c.available;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own dir.
class SettingsFileOnDisk : public ::testing::Test {
protected:
    TempAppDir dir;
    QString path() const { return dir.file("korinto.ini"); }
};

TEST_F(SettingsFileOnDisk, MissingFileGivesNothing) {
    EXPECT_FALSE(read(path()).has_value());
    // Reading must not create the file as a side effect.
    EXPECT_FALSE(dir.exists("korinto.ini"));
}

TEST_F(SettingsFileOnDisk, PreviousLayoutGetsTheLogSectionAppended) {
    QStringList old = sampleLines().mid(0, 26);
    const QByteArray oldBytes = textfile::encodeLines(old);
    // Without the final CR LF, the appended section would join the subject's line. The reader has
    // to complete that line first, so both variants must end up with the same bytes.
    for (const bool finalCrLf : {true, false}) {
        dir.write("korinto.ini", finalCrLf ? oldBytes : oldBytes.chopped(2));
        const auto stored = read(path());
        ASSERT_TRUE(stored);
        EXPECT_EQ(dir.read("korinto.ini"), oldBytes + textfile::encodeLines(logSection()))
            << "final CR LF " << finalCrLf;
        // The log values are those of the appended section, all off, and the 26 older lines read
        // as before.
        EXPECT_EQ(summary(*stored),
                  std::string("state=0 top=1200 left=37500 height=4500 width=6600 | i-mode "
                              "250 True | smtp.example.jp:587 me@example.jp 山田 花子 | "
                              "subject=件名 ～テスト | log=False 0000"));
        // A second start finds the current layout and leaves the file alone.
        read(path());
        // A second section would mean that the upgrade had run again on its own result.
        EXPECT_EQ(dir.read("korinto.ini").count("[Log Output]"), 1);
    }
}

TEST_F(SettingsFileOnDisk, LogOutputInsideTheSubjectCountsAsCurrent) {
    QStringList old = sampleLines().mid(0, 26);
    // The subject equals the section name exactly, which is enough for the file to pass as current
    // and be left at 26 lines.
    old[25] = "[Log Output]";
    const QByteArray bytes = textfile::encodeLines(old);
    dir.write("korinto.ini", bytes);
    const auto stored = read(path());
    ASSERT_TRUE(stored);
    EXPECT_EQ(dir.read("korinto.ini"), bytes);
    EXPECT_EQ(stored->value(&WindowItems::subject), "[Log Output]");
    EXPECT_FALSE(stored->value(&AppState::logOutput).has_value());
}

TEST_F(SettingsFileOnDisk, DamagedFilesReadWhatTheyCan) {
    const QByteArray sample = textfile::encodeLines(sampleLines());
    QByteArray invalidBytes = sample;
    // 0x81 0x20 and a lone 0xFF are not code page 932: the limit line and the name line.
    invalidBytes.replace("\r\n250\r\n", "\r\n2\x81\x20"
                                        "50\r\n");
    // Each 0xFF decodes to its own U+FFFD, hence two of them in the expected name. Text is kept
    // even when damaged, unlike a number.
    invalidBytes.replace(cp932::encode(u"山田 花子"), QByteArray("\xff\xff"));
    QByteArray hugeLine = sample;
    // Ten million digits overflow any integer, so the top is absent. The lines after it must still
    // be found at their positions.
    hugeLine.replace("\r\n1200\r\n", "\r\n" + QByteArray(10 * 1024 * 1024, '7') + "\r\n");
    QByteArray garbage;
    // The step 7919 is odd, so each run of 256 bytes holds every byte value once. The 4096 bytes
    // therefore contain 16 CRs and 16 LFs, and are the same on each run.
    for (int i = 0; i < 4096; ++i)
        garbage.append(char((i * 7919 + 13) % 256));

    const struct {
        const char* name;
        QByteArray bytes;
        const char* summary;
    } cases[] = {
        {"cut in the middle of line 16", sample.left(sample.indexOf("250") + 1),
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 2 False |    | subject=- | "
         "log=False 0000"},
        {"invalid code page 932 bytes", invalidBytes,
         "state=0 top=1200 left=37500 height=4500 width=6600 | i-mode 250 True | "
         "smtp.example.jp:587 "
         "me@example.jp \uFFFD\uFFFD | subject=件名 ～テスト | log=True 1011"},
        {"a 10 MB line", hugeLine,
         "state=0 top=- left=37500 height=4500 width=6600 | i-mode 250 True | smtp.example.jp:587 "
         "me@example.jp 山田 花子 | subject=件名 ～テスト | log=True 1011"},
    };
    for (const auto& c : cases) {
        dir.write("korinto.ini", c.bytes);
        const auto stored = read(path());
        // Stops before the optional is dereferenced below.
        ASSERT_TRUE(stored) << c.name;
        // None of these files qualifies for the upgrade: the cut one has only 16 lines and the
        // others contain the log section. Reading must then leave the bytes alone, however
        // damaged.
        EXPECT_EQ(dir.read("korinto.ini"), c.bytes) << c.name << ": the file was changed";
        EXPECT_EQ(summary(*stored), std::string(c.summary)) << c.name;
    }

    // Garbage reads without a crash and keeps its bytes (its CRs and LFs make more than the old
    // layout's 26 lines, so the log section may follow them).
    dir.write("korinto.ini", garbage);
    ASSERT_TRUE(read(path()));
    EXPECT_TRUE(dir.read("korinto.ini").startsWith(garbage));
}

} // namespace
