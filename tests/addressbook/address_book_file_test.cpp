// The address book file: its exact format, reading written and hand-edited files, and saving.
#include "addressbook/address_book_file.h"

#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using addressbook::Entry;
using addressbook::TextFault;

// Pins down the address book's bytes in three layers: format and the two parsers in memory,
// textFault for text a field cannot hold, and read and write on a temporary folder. Several tests
// parse bytes and format them again, because equal bytes show that saving an untouched book loses
// nothing. One table of cases runs through both parse and parseBytes, so a rule changed in one has
// to be changed in the other.
TEST(AddressBookFormat, WritesQuotedPairsWithCrLfInTheCodePage) {
    const QList<Entry> book = {{"a", "b"}, {QStringLiteral("山田〜"), "x@y.jp"}};
    EXPECT_EQ(addressbook::format(book), QByteArray("\"a\",\"b\"\r\n\"") +
                                             QByteArray::fromHex("8e5293638160") +
                                             "\",\"x@y.jp\"\r\n");
}

TEST(AddressBookFormat, NamesAndAddressesReadBackAsWritten) {
    // The entries hold what a careless reader would spoil: a comma inside quotes, outer blanks,
    // half-width kana, a lone tab, an empty address, a name equal to its address.
    const QList<Entry> book = {
        {QStringLiteral("Suzuki, Ichiro"), QStringLiteral("a,b@c")},
        {QStringLiteral("  leading and trailing  "), QStringLiteral(" x@y ")},
        {QStringLiteral("鈴木　一郎（ｽｽﾞｷ）①"), QStringLiteral("ichiro@example.jp")},
        {QStringLiteral("\t"), QStringLiteral("tab@x")},
        {QStringLiteral("hand-edited"), QString()},
        {QStringLiteral("same@x"), QStringLiteral("same@x")},
    };
    const QByteArray bytes = addressbook::format(book);
    EXPECT_EQ(addressbook::parseBytes(bytes), book);
    // Written again, the bytes do not change.
    EXPECT_EQ(addressbook::format(addressbook::parseBytes(bytes)), bytes);
}

TEST(AddressBookFormat, WaveDashSurvivesAsItsCodePageBytes) {
    const QByteArray bytes = addressbook::format({{QStringLiteral("〜"), QStringLiteral("～")}});
    // U+301C in the name and U+FF5E in the address both become 81 60, so the file cannot tell them
    // apart. Parsed back, at least one field differs from what was typed, which is why bytes are
    // compared here and not entries.
    EXPECT_EQ(bytes, QByteArray::fromHex("228160222c228160220d0a"));
    EXPECT_EQ(addressbook::format(addressbook::parseBytes(bytes)), bytes);
}

TEST(AddressBookFormat, FieldsNotInTheCodePageKeepTheirBytes) {
    // A name saved by an editor in UTF-8: its last byte cannot start a code page 932 character.
    const QByteArray utf8Name = QStringLiteral("あいう").toUtf8();
    // The name's last byte, 86, stands right before the closing quote; a decoder that paired the
    // two would lose the quote and run on into the address. The second entry shows that reading is
    // back in step.
    const QByteArray bytes = "\"" + utf8Name + "\",\"a@x\"\r\n\"b\",\"b@x\"\r\n";
    const QList<Entry> book = addressbook::parseBytes(bytes);
    ASSERT_EQ(book.size(), 2);
    EXPECT_TRUE(book[0].name.contains(QChar(0xFFFD)));
    // Only the field that would not decode carries its bytes; format writes those and not the
    // replacement characters shown in the name.
    EXPECT_EQ(book[0].rawName, utf8Name);
    EXPECT_TRUE(book[0].rawAddress.isEmpty());
    EXPECT_EQ(book[1], (Entry{"b", "b@x"}));
    EXPECT_EQ(addressbook::format(book), bytes);
}

// One row of the parser table. The name becomes part of the test's name, so it must be unique and
// hold only letters, digits and underscores.
struct ParseCase {
    const char* name;
    const char* text;
    QList<Entry> expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the short name in place
// of the struct's raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name;
}

class AddressBookParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(AddressBookParse, Reads) {
    const ParseCase& c = GetParam();
    // The case texts are plain ASCII, so one literal serves both the Unicode parser and the byte
    // scanner.
    EXPECT_EQ(addressbook::parse(QString::fromUtf8(c.text)), c.expected);
    // The file's bytes go through a scanner of their own, which must keep the same rules.
    EXPECT_EQ(addressbook::parseBytes(c.text), c.expected);
}

// Fields are paired as name and address in one stream, and a line end closes a field as a comma
// does. In long_unclosed_quote the open field runs to its line end and keeps the comma, the quoted
// b becomes its address, and the 2 starts an entry whose address stays empty.
INSTANTIATE_TEST_SUITE_P(
    Files, AddressBookParse,
    ::testing::Values(
        ParseCase{"empty_file", "", {}},
        // A hand-edited book: blank lines and entries without name and address are passed over,
        // and reading goes on after them.
        ParseCase{"blank_third_line_is_passed_over",
                  "\"a\",\"1\"\r\n\"b\",\"2\"\r\n\r\n\"c\",\"3\"\r\n",
                  {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        ParseCase{"empty_name_with_an_address_is_an_entry",
                  "\"\",\"1\"\r\n\"b\",\"2\"\r\n",
                  {{"", "1"}, {"b", "2"}}},
        ParseCase{"blank_first_line", "\r\n\"a\",\"1\"\r\n", {{"a", "1"}}},
        ParseCase{"entries_without_name_and_address_are_passed_over",
                  "\"\",\"\"\r\n,\r\n\"\"\r\n \"\" , \"\" \r\n\"a\",\"1\"\r\n\n\r\r\n\"b\",\"2\"",
                  {{"a", "1"}, {"b", "2"}}},
        ParseCase{"only_blank_lines", "\r\n\r\n  \r\n", {}},
        ParseCase{"empty_address_field", "\"a\",\"\"\r\n\"b\",\"2\"\r\n", {{"a", ""}, {"b", "2"}}},
        ParseCase{
            "commas_and_blanks_stay_inside_quotes", "\" a, b \",\" , \"\r\n", {{" a, b ", " , "}}},
        ParseCase{"unquoted_fields_lose_the_blanks_around_them",
                  "  taro  ,\t t@x \r\nb,2\r\n",
                  {{"taro", "t@x"}, {"b", "2"}}},
        ParseCase{"unquoted_inner_blanks_stay", "Taro Yamada,t@x\r\n", {{"Taro Yamada", "t@x"}}},
        ParseCase{"text_after_a_closing_quote_is_ignored",
                  "\"a\"junk,\"1\" tail\r\n\"b\",\"2\"\r\n",
                  {{"a", "1"}, {"b", "2"}}},
        ParseCase{"blanks_before_an_opening_quote", "  \"a\",  \"1\"\r\n", {{"a", "1"}}},
        ParseCase{
            "name_without_address_at_the_end", "\"a\",\"1\"\r\n\"b\"", {{"a", "1"}, {"b", ""}}},
        ParseCase{"name_without_address_before_a_last_line_end",
                  "\"a\",\"1\"\r\n\"b\"\r\n",
                  {{"a", "1"}, {"b", ""}}},
        ParseCase{"fields_run_on_without_regard_to_lines",
                  "\"a\"\r\n\"1\",\"b\"\r\n\"2\"\r\n",
                  {{"a", "1"}, {"b", "2"}}},
        ParseCase{"last_line_without_line_end", "\"a\",\"1\"", {{"a", "1"}}},
        ParseCase{"line_feed_line_ends", "\"a\",\"1\"\n\"b\",\"2\"\n", {{"a", "1"}, {"b", "2"}}},
        // Fields around sixteen bytes long, whose ends fall on either side of a block of bytes.
        ParseCase{"long_fields",
                  "\"abcdefghijklmno\",\"abcdefghijklmnop\"\r\n"
                  "abcdefghijklmnopq ,  abcdefghijklmnopqr\t\r\n"
                  "\"abcdefghijklmnopqrstuvwxyz0123456789\"junk junk junk junk,\"1\"\r\n",
                  {{"abcdefghijklmno", "abcdefghijklmnop"},
                   {"abcdefghijklmnopq", "abcdefghijklmnopqr"},
                   {"abcdefghijklmnopqrstuvwxyz0123456789", "1"}}},
        ParseCase{"long_unclosed_quote",
                  "\"abcdefghijklmnopqrstuvwxyz,\r\n\"b\",\"2\"\r\n",
                  {{"abcdefghijklmnopqrstuvwxyz,", "b"}, {"2", ""}}},
        ParseCase{"unclosed_quote_ends_at_its_line_end",
                  "\"a\",\"1\r\n\"b\",\"2\"\r\n",
                  {{"a", "1"}, {"b", "2"}}},
        ParseCase{"line_of_blanks_is_passed_over",
                  "\"a\",\"1\"\r\n   \r\n\"b\",\"2\"\r\n",
                  {{"a", "1"}, {"b", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading ignores text after a closing quote, so say "hi" put between quotes would come back as no
// more than the word say and a blank. The question marks are legal text: a check that looked for a
// ? substituted by the encoder would misjudge the second case.
TEST(AddressBookText, FaultsTheFileCouldNotKeep) {
    const struct {
        const char16_t* text;
        TextFault fault;
    } cases[] = {
        {u"", TextFault::None},
        {u"  山田 太郎 〜 ｱｲｳ ? a,b", TextFault::None},
        {u"say \"hi\"", TextFault::QuoteOrLineBreak},
        {u"two\r\nlines", TextFault::QuoteOrLineBreak},
        {u"line\nfeed", TextFault::QuoteOrLineBreak},
        {u"smile \U0001F600", TextFault::NotEncodable},
        {u"caf\u00E9?", TextFault::NotEncodable},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(addressbook::textFault(text), c.fault) << text.toStdString();
    }
}

TEST(AddressBookFile, MissingFileGivesAnEmptyBook) {
    TempAppDir dir;
    EXPECT_TRUE(addressbook::read(dir.file("address1.dat")).isEmpty());
}

// An empty list counts as saved although nothing is written: true does not mean that the file
// matches the list. An emptied book therefore comes back at the next read.
TEST(AddressBookFile, EmptyBookNeverCreatesOrEmptiesTheFile) {
    TempAppDir dir;
    EXPECT_TRUE(addressbook::write(dir.file("address1.dat"), {}));
    EXPECT_FALSE(dir.exists("address1.dat"));

    dir.write("address1.dat", "\"old\",\"o@x\"\r\n");
    EXPECT_TRUE(addressbook::write(dir.file("address1.dat"), {}));
    EXPECT_EQ(dir.read("address1.dat"), QByteArray("\"old\",\"o@x\"\r\n"));
}

TEST(AddressBookFile, WriteReplacesTheWholeFile) {
    TempAppDir dir;
    // Longer than the nine bytes written next, so a save that did not cut the file would leave
    // 4991 of these behind.
    dir.write("address1.dat", QByteArray(5000, 'x'));
    ASSERT_TRUE(addressbook::write(dir.file("address1.dat"), {{"a", "1"}}));
    EXPECT_EQ(dir.read("address1.dat"), QByteArray("\"a\",\"1\"\r\n"));
}

TEST(AddressBookFile, FailedSaveIsReportedAndReturnsFalse) {
    TempAppDir dir;
    MessageBoxSpy boxes;
    // The folder is never made, so the file cannot be created. The user is told during write
    // itself; the caller gets only false.
    const QString path = dir.file("missing-folder/address1.dat");
    EXPECT_FALSE(addressbook::write(path, {{"a", "1"}}));
    ASSERT_EQ(boxes.boxes.size(), 1);
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("Korinto - エラー"));
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("address1.dat")));
}

TEST(AddressBookFile, FortyThousandEntriesRoundTripWhole) {
    TempAppDir dir;
    QList<Entry> book;
    // Numbered fields make a lost, doubled or shifted entry show up in the comparison.
    for (int i = 0; i < 40000; ++i)
        book.append({QStringLiteral("名前%1").arg(i), QStringLiteral("user%1@example.jp").arg(i)});
    ASSERT_TRUE(addressbook::write(dir.file("address1.dat"), book));
    EXPECT_EQ(addressbook::read(dir.file("address1.dat")), book);
}

} // namespace
