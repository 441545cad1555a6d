// Text files: line splitting, atomic replacement and appending, what opens for reading, and the
// editor's copies a crashed run leaves.
#include "platform/text_file.h"

#include "platform/readable_copy.h"
#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The rows fix the rule that a terminator closes the line before it, so "a\r\n" gives one line and
// no empty second one. CR followed by LF counts once, and in any other order each counts by
// itself: "a\r\r\n" is a lone CR and then a CRLF, giving "a" and an empty line, and "a\n\r" gives
// the same.
TEST(SplitLines, CrLfLfAndLoneCrEachEndALineAndTheEndOfTextEndsTheLast) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n", {"a", "b", "c"}},
        {"a\r\r\n", {"a", ""}},
        {"a\n\nb\n", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {"\r", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textfile::splitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}

TEST(TextFile, ReadsCodePage932LinesAndWritesCrLf) {
    TempAppDir dir;
    const QString path = dir.file("lines.txt");
    ASSERT_TRUE(textfile::replace(path, textfile::encodeLines({"件名", "", "abc"})));
    // The empty middle string becomes a bare CRLF and the last line is terminated too, so reading
    // the file back gives three entries and not four.
    EXPECT_EQ(dir.read("lines.txt"), sjis("件名\r\n\r\nabc\r\n"));
    EXPECT_EQ(textfile::readLines(path), QStringList({"件名", "", "abc"}));
    // A missing file gives nullopt rather than an empty list, so a caller can tell it from a file
    // without lines.
    EXPECT_EQ(textfile::readLines(dir.file("missing.txt")), std::nullopt);
}

TEST(TextFile, UsesUtf8OnlyForTextCodePage932CannotWrite) {
    using textfile::Encoding;
    // Two rows are easy to misread. The lone surrogate U+D800 does not switch the text to UTF-8,
    // which has no form for it either. U+FFFD does switch it, since code page 932 has no such
    // character.
    const struct {
        const char16_t* text;
        Encoding encoding;
    } cases[] = {
        {u"", Encoding::CodePage932},        {u"件名〜①ｱ髙", Encoding::CodePage932},
        {u"a\xD800", Encoding::CodePage932}, {u"\U0001F600", Encoding::Utf8},
        {u"\U00020BB7", Encoding::Utf8},     {u"caf\u00E9", Encoding::Utf8},
        {u"\u2764\uFE0F", Encoding::Utf8},   {u"\uFFFD", Encoding::Utf8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textfile::encodingFor(QString::fromUtf16(c.text)), c.encoding)
            << QString::fromUtf16(c.text).toStdString();
    EXPECT_EQ(textfile::preamble(Encoding::Utf8), QByteArrayView("\xEF\xBB\xBF"));
    EXPECT_TRUE(textfile::preamble(Encoding::CodePage932).isEmpty());
    EXPECT_EQ(textfile::encodingOf("\xEF\xBB\xBF"
                                   "abc"),
              Encoding::Utf8);
    // Two of the mark's three bytes are not a mark, so the text counts as code page 932.
    EXPECT_EQ(textfile::encodingOf("\xEF\xBB"), Encoding::CodePage932);
    EXPECT_EQ(textfile::withoutPreamble("\xEF\xBB\xBF"
                                        "abc"),
              QByteArrayView("abc"));
    // The flag is checked in both directions: it starts true and the stray 0xFF must clear it,
    // then the next decode must set it again, so decode has to write it on success as well as on
    // failure.
    bool valid = true;
    EXPECT_EQ(textfile::decode("a\xFF"
                               "b",
                               Encoding::Utf8, &valid),
              QStringLiteral("a\uFFFDb"));
    EXPECT_FALSE(valid);
    // Decoding does not strip the mark; that is the work of withoutPreamble. A caller that skips
    // that step gets U+FEFF as the first character.
    EXPECT_EQ(textfile::decode("\xEF\xBB\xBF", Encoding::Utf8, &valid), QStringLiteral("\uFEFF"))
        << "a mark after the one taken off is text";
    EXPECT_TRUE(valid);
}

TEST(TextFile, AppendCreatesThenExtends) {
    TempAppDir dir;
    const QString path = dir.file("log.txt");
    ASSERT_TRUE(textfile::append(path, "one\r\n"));
    // The second call must add to the file the first one created; opening it with truncation would
    // leave just "two".
    ASSERT_TRUE(textfile::append(path, "two\r\n"));
    EXPECT_EQ(dir.read("log.txt"), QByteArray("one\r\ntwo\r\n"));
}

TEST(TextFile, FailedReplaceLeavesNothingBehind) {
    TempAppDir dir;
    // A folder in the file's place cannot be replaced by a file.
    QDir(dir.path()).mkdir("settings.ini");
    EXPECT_FALSE(textfile::replace(dir.file("settings.ini"), "new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
              QStringList({"settings.ini"}))
        << "no temporary file is left over";
}

// Neither call creates the folders on the way to the file; both report the failure through their
// result.
TEST(TextFile, ReplaceIntoAMissingFolderFails) {
    TempAppDir dir;
    EXPECT_FALSE(textfile::replace(dir.file("no/such/folder/file.txt"), "x"));
    EXPECT_FALSE(textfile::append(dir.file("no/such/folder/file.txt"), "x"));
}

// Fails when the name is already taken, as mkfifo does not replace an entry.
bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

TEST(ProgramFile, OnlyARegularFileWithinItsBoundOpensAndNothingWaits) {
    using textfile::Opened;
    TempAppDir dir;
    dir.write("small", "abc");
    ASSERT_TRUE(makeFifo(dir.file("fifo")));
    ASSERT_TRUE(makeSocketFile(dir.file("socket")));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    ASSERT_TRUE(QFile::link(dir.file("fifo"), dir.file("link to fifo")));
    ASSERT_TRUE(QFile::link(dir.file("small"), dir.file("link to small")));
    // A read of /dev/zero has no end, so the kind of the link's target must be judged before any
    // reading to the end of the file.
    ASSERT_TRUE(QFile::link("/dev/zero", dir.file("link to device")));
    // The bound is inclusive: "small" holds three bytes, so 3 opens it and 2 makes it TooLarge. A
    // socket differs from the other special files because open itself fails on it, which leaves no
    // descriptor to examine, hence Unreadable and not NotRegular.
    const struct {
        const char* name;
        qint64 maxSize;
        Opened opened;
    } cases[] = {
        {"small", textfile::anySize, Opened::Regular},
        {"small", 3, Opened::Regular},
        {"small", 2, Opened::TooLarge},
        {"link to small", textfile::anySize, Opened::Regular},
        {"missing", textfile::anySize, Opened::Missing},
        {"fifo", textfile::anySize, Opened::NotRegular},
        {"link to fifo", textfile::anySize, Opened::NotRegular},
        {"socket", textfile::anySize, Opened::Unreadable},
        {"folder", textfile::anySize, Opened::NotRegular},
        {"link to device", textfile::anySize, Opened::NotRegular},
    };
    for (const auto& c : cases) {
        QElapsedTimer took;
        took.start();
        // Starts as Regular so that a refusal which forgets to report its reason fails the
        // comparison below.
        Opened how = Opened::Regular;
        const auto bytes = textfile::readBytes(dir.file(c.name), c.maxSize, &how);
        EXPECT_EQ(how, c.opened) << c.name << " at most " << c.maxSize;
        EXPECT_EQ(bytes.has_value(), c.opened == Opened::Regular) << c.name;
        if (bytes) {
            EXPECT_EQ(*bytes, "abc") << c.name;
        }
        // An ordinary open of a FIFO for reading waits for a writer, and none comes here.
        EXPECT_LT(took.elapsed(), 1000) << c.name;
    }
}

TEST(ProgramFile, AppendWritesOnlyToARegularFile) {
    TempAppDir dir;
    ASSERT_TRUE(makeFifo(dir.file("fifo")));
    // A FIFO with a reader opens for writing; the check refuses it all the same.
    ASSERT_TRUE(makeFifo(dir.file("read fifo")));
    // Opened without blocking, a FIFO's reading end succeeds at once although there is no writer.
    // The descriptor stays open during the appends, so the open for writing cannot fail merely for
    // want of a reader.
    const int reader =
        ::open(QFile::encodeName(dir.file("read fifo")).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    for (const char* name : {"fifo", "read fifo", "folder"})
        EXPECT_FALSE(textfile::append(dir.file(name), "x")) << name;
    char got;
    // Zero means that no writer has the FIFO open, and -1 that the read failed, as it does with a
    // writer but no data. A result of 1 would be the byte that append must not send.
    EXPECT_LE(::read(reader, &got, 1), 0) << "nothing reached the FIFO's reader";
    ::close(reader);
}

// The copies' folders live in the temporary folder, which the test points at one of its own.
class LeftoverCopies : public ::testing::Test {
protected:
    QTemporaryDir temp;
    // Null when the variable was not set, which lets TearDown unset it again instead of leaving an
    // empty value behind.
    QByteArray oldTemp = qgetenv("TMPDIR");
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // QDir::tempPath reads TMPDIR, so this must come before the first call under test. The
        // fixture's own folder was already created in the former place.
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    void TearDown() override {
        if (oldTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
    }
    QString folder(const QString& name) {
        const QString path = temp.filePath(name);
        QDir().mkpath(path);
        QFile copy(QDir(path).filePath("mail.log"));
        if (copy.open(QIODevice::WriteOnly)) copy.write("To     : someone@example.jp\n");
        copy.close();
        // The log can be read but not written, so removing such a folder has to cope with a
        // read-only file inside it.
        copy.setPermissions(QFileDevice::ReadOwner);
        return path;
    }
};

pid_t endedProcess() {
    const pid_t child = ::fork();
    // _exit keeps the child from running the test program's exit handlers and from flushing output
    // buffers it shares a copy of. The parent's wait then matters: until a child is reaped, its
    // process number still counts as in use.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST_F(LeftoverCopies, OnlyTheUsersOwnFoldersOfRunsThatEndedGo) {
    const QString ended = QString::number(endedProcess());
    const QString alive = QString::number(::getpid());
    const QString crashed = folder("korinto-copies-" + ended + "-a1B2c3");
    const QStringList kept = {
        folder("korinto-copies-" + alive + "-a1B2c3"),  // a run still going
        folder("korinto-copies-" + ended + "-a1B2c"),   // not the pattern
        folder("korinto-copies-" + ended + "-a1B2c3x"), // not the pattern
        folder("korinto-copies--a1B2c3"),               // not the pattern
        folder("korinto-copies-" + ended + "-a1B2c_"),  // not the pattern
        folder("korinto-copies-" + ended + "x-a1B2c3"), // not the pattern
        folder("Korinto-a1B2c3"),                       // not ours to judge
        folder("other-" + ended + "-a1B2c3"),
    };
    // It fits the pattern and names an ended run, so as root, ownership alone protects it. Without
    // root it stays the test user's own folder and may be removed, so it is left out of the kept
    // list and checked just under asRoot.
    const QString othersFolder = folder("korinto-copies-" + ended + "-zzzzzz");
    const QString linkTarget = folder("target");
    // "linked" has six letters like a real suffix, so the name matches in full and the entry is
    // spared just because it is a link.
    ASSERT_TRUE(QFile::link(linkTarget, temp.filePath("korinto-copies-" + ended + "-linked")));
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(::chown(QFile::encodeName(othersFolder).constData(), 65534, 65534), 0);
    }

    readablecopy::removeLeftovers();
    EXPECT_FALSE(QFileInfo::exists(crashed));
    // Looks for the log inside, so a folder that was emptied but not removed fails too.
    for (const QString& path : kept)
        EXPECT_TRUE(QFileInfo::exists(path + "/mail.log")) << path.toStdString();
    EXPECT_TRUE(QFileInfo::exists(linkTarget + "/mail.log")) << "a link is followed nowhere";
    EXPECT_TRUE(QFileInfo(temp.filePath("korinto-copies-" + ended + "-linked")).isSymLink());
    if (asRoot) {
        EXPECT_TRUE(QFileInfo::exists(othersFolder)) << "another user's folder stays";
    }
}

TEST_F(LeftoverCopies, ACopyIsMadeInAFolderNamedForItsRunAndGoesWithIt) {
    TempAppDir dir;
    dir.write("mail.log", "x\r\n");
    const auto copy = readablecopy::make(dir.file("mail.log"));
    ASSERT_TRUE(copy);
    const QFileInfo folderInfo(QFileInfo(*copy).absolutePath());
    // The folder lies directly in the temporary folder and carries this process's number, which is
    // how the sweep for leftovers finds it and tells a living run from an ended one.
    EXPECT_EQ(folderInfo.absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    EXPECT_TRUE(
        folderInfo.fileName().startsWith("korinto-copies-" + QString::number(::getpid()) + "-"))
        << folderInfo.fileName().toStdString();
    readablecopy::removeLeftovers();
    EXPECT_TRUE(QFileInfo::exists(*copy)) << "this run's own copy is no leftover";
    readablecopy::removeAll();
    EXPECT_FALSE(folderInfo.exists());
}

TEST(ReadableCopy, ALogThatIsNoRegularFileIsNamedAndNotWaitedOn) {
    TempAppDir dir;
    ASSERT_TRUE(makeFifo(dir.file("mail.log")));
    MessageBoxSpy boxes;
    EXPECT_EQ(readablecopy::make(dir.file("mail.log")), std::nullopt);
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("次のファイルを読み込めませんでした。\n") +
                                          dir.file("mail.log")}));
    // Also called after a failed copy, so that anything make had set up by then does not stay for
    // the tests that follow.
    readablecopy::removeAll();
}

} // namespace
