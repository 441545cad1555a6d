// Text files: line splitting, atomic replacement and appending.
#include "platform/text_file.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(dir.read("lines.txt"), sjis("件名\r\n\r\nabc\r\n"));
    EXPECT_EQ(textfile::readLines(path), QStringList({"件名", "", "abc"}));
    EXPECT_EQ(textfile::readLines(dir.file("missing.txt")), std::nullopt);
}

TEST(TextFile, UsesUtf8OnlyForTextCodePage932CannotWrite) {
    using textfile::Encoding;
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
    EXPECT_EQ(textfile::encodingOf("\xEF\xBB"), Encoding::CodePage932);
    EXPECT_EQ(textfile::withoutPreamble("\xEF\xBB\xBF"
                                        "abc"),
              QByteArrayView("abc"));
    bool valid = true;
    EXPECT_EQ(textfile::decode("a\xFF"
                               "b",
                               Encoding::Utf8, &valid),
              QStringLiteral("a\uFFFDb"));
    EXPECT_FALSE(valid);
    EXPECT_EQ(textfile::decode("\xEF\xBB\xBF", Encoding::Utf8, &valid), QStringLiteral("\uFEFF"))
        << "a mark after the one taken off is text";
    EXPECT_TRUE(valid);
}

TEST(TextFile, AppendCreatesThenExtends) {
    TempAppDir dir;
    const QString path = dir.file("log.txt");
    ASSERT_TRUE(textfile::append(path, "one\r\n"));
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

TEST(TextFile, ReplaceIntoAMissingFolderFails) {
    TempAppDir dir;
    EXPECT_FALSE(textfile::replace(dir.file("no/such/folder/file.txt"), "x"));
    EXPECT_FALSE(textfile::append(dir.file("no/such/folder/file.txt"), "x"));
}

} // namespace
