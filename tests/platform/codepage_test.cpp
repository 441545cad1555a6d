// Code page 932: byte forms of the characters Japanese input produces, and damaged bytes.
#include "platform/codepage.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <iconv.h>
#include <random>

namespace {

struct EncodeCase {
    const char* name;
    const char16_t* text;
    const char* bytes; // hex
};

void PrintTo(const EncodeCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray hex(const char* h) {
    return QByteArray::fromHex(h);
}

class Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, GivesTheCodePageFormAndItsLength) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf16(c.text);
    EXPECT_EQ(cp932::encode(text).toHex(), hex(c.bytes).toHex());
    EXPECT_EQ(cp932::byteLength(text), hex(c.bytes).size());
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Encode,
    ::testing::Values(EncodeCase{"ascii", u"abc", "616263"},
                      EncodeCase{"wave_dash_jis", u"\u301C", "8160"},
                      EncodeCase{"fullwidth_tilde", u"\uFF5E", "8160"},
                      EncodeCase{"minus_sign", u"\u2212", "817c"},
                      EncodeCase{"double_vertical_line", u"\u2016", "8161"},
                      EncodeCase{"cent_pound_not", u"\u00A2\u00A3\u00AC", "8191819281ca"},
                      EncodeCase{"em_dash", u"\u2014", "815c"},
                      EncodeCase{"circled_one", u"\u2460", "8740"},
                      EncodeCase{"halfwidth_katakana", u"\uFF71", "b1"},
                      EncodeCase{"ibm_extension_kanji", u"\u9AD9", "fbfc"},
                      EncodeCase{"hiragana", u"あいう", "82a082a282a4"},
                      EncodeCase{"emoji_is_one_question_mark", u"a\U0001F600b", "613f62"},
                      EncodeCase{"lone_surrogate", u"a\xD800", "613f"},
                      EncodeCase{"no_form_mid_text", u"\u00E9x", "3f78"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HasForm, WhatTheConverterCanWrite) {
    for (const char32_t yes : {char32_t(u'a'), char32_t(0x3042), char32_t(0x301C), char32_t(0xFF71),
                               char32_t(0x9AD9), char32_t(0x2460)})
        EXPECT_TRUE(cp932::hasForm(yes)) << std::hex << unsigned(yes);
    for (const char32_t no :
         {char32_t(0x1F600), char32_t(0x20BB7), char32_t(0x00E9), char32_t(0xFE0F),
          char32_t(0x200D), char32_t(0xFFFD), char32_t(0xD83D), char32_t(0xDE00)})
        EXPECT_FALSE(cp932::hasForm(no)) << std::hex << unsigned(no);
}

TEST(Decode, BadBytesBecomeOneReplacementEachAndTheRestReads) {
    // 0x81 followed by CR cannot be a character; 0xFF is no lead byte; a lead byte at the end
    // has no trail byte.
    const QByteArray bytes = QByteArray::fromHex("82a0810d0aff41") + QByteArray("\x82", 1);
    EXPECT_EQ(cp932::decode(bytes), QString::fromUtf16(u"あ\uFFFD\r\n\uFFFDA\uFFFD"));
}

// glibc's own stream conversion: what the converter reads, one U+FFFD for each byte where it
// stops, resuming at the byte after it.
QString decodedByIconv(const QByteArray& bytes) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    QString out;
    qsizetype i = 0;
    while (i < bytes.size()) {
        char* in = const_cast<char*>(bytes.constData()) + i;
        size_t inLeft = size_t(bytes.size() - i);
        char16_t buffer[256];
        char* o = reinterpret_cast<char*>(buffer);
        size_t outLeft = sizeof(buffer);
        const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
        out.append(reinterpret_cast<const QChar*>(buffer), qsizetype(sizeof(buffer) - outLeft) / 2);
        i = bytes.size() - qsizetype(inLeft);
        if (r == size_t(-1) && errno != E2BIG) {
            out.append(QChar(0xFFFD));
            ++i;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

// The decoder keeps its own tables; they must read every byte and every pair as glibc does,
// alone, between ASCII (which the decoder reads eight bytes at a time) and at the text's end.
TEST(Decode, ReadsEveryByteAndPairAsTheConverterDoes) {
    for (int lead = 0; lead < 0x100; ++lead) {
        QByteArray pairs;
        for (int trail = 0; trail < 0x100; ++trail) {
            const QByteArray pair{char(lead), char(trail)};
            pairs += "abcdefgh" + pair;
            ASSERT_EQ(cp932::decode(pair), decodedByIconv(pair)) << pair.toHex().constData();
        }
        pairs += char(lead);
        ASSERT_EQ(cp932::decode(pairs), decodedByIconv(pairs)) << "lead " << lead;
    }
    std::mt19937 random(932);
    std::uniform_int_distribution<int> byte(0, 0xFF), ascii(0, 0x7F), run(0, 12);
    for (int i = 0; i < 2000; ++i) {
        QByteArray bytes;
        for (int k = run(random); k > 0; --k) {
            for (int a = run(random); a > 0; --a)
                bytes += char(ascii(random));
            for (int b = run(random) / 3; b > 0; --b)
                bytes += char(byte(random));
        }
        bool valid = false;
        const QString text = cp932::decode(bytes, &valid);
        ASSERT_EQ(text, decodedByIconv(bytes)) << bytes.toHex().constData();
        ASSERT_EQ(valid, !text.contains(QChar(0xFFFD))) << bytes.toHex().constData();
    }
}

TEST(Decode, RoundTripsWhatEncodingWrote) {
    const QString text = QString::fromUtf16(u"髙橋 ｱｲｳ ①〜\r\nabc");
    // The wave dash comes back in the form the code page's own decoder gives it.
    EXPECT_EQ(cp932::encode(cp932::decode(cp932::encode(text))), cp932::encode(text));
    EXPECT_EQ(cp932::decode(cp932::encode(u"髙橋 ｱｲｳ ①")), QString::fromUtf16(u"髙橋 ｱｲｳ ①"));
}

TEST(Encode, LongTextCrossesTheConverterBuffer) {
    const QString text =
        QString(5000, QChar(u'あ')) + QStringLiteral("\U0001F600") + QString(5000, u'a');
    const QByteArray bytes = cp932::encode(text);
    EXPECT_EQ(bytes.size(), 10000 + 1 + 5000);
    EXPECT_EQ(bytes.size(), cp932::byteLength(text));
    EXPECT_EQ(cp932::decode(bytes).size(), 5000 + 1 + 5000);
}

} // namespace
