// The body file round trip: what shut-down writes, start-up restores.
#include "app/body_file.h"

#include "platform/codepage.h"
#include "support/restored_by_lines.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace {

QString restoredFrom(const QByteArray& file) {
    return restoreBody(cp932::decode(file));
}

TEST(BodyFile, WritesTheBodyAndOneCrLf) {
    EXPECT_EQ(bodyFileContent(""), QByteArray("\r\n"));
    EXPECT_EQ(bodyFileContent("a\r\nb\r\nc"), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(bodyFileContent(QStringLiteral("件名〜")),
              QByteArray("\x8c\x8f\x96\xbc\x81\x60\r\n"));
}

TEST(BodyFile, RoundTripsBodiesThatStartWithText) {
    const QString bodies[] = {"",      "a",         "a\r\n\r\nb",
                              "a\r\n", "a\r\n\r\n", QStringLiteral("あ\r\nｱ\r\n①")};
    for (const QString& body : bodies)
        EXPECT_EQ(restoredFrom(bodyFileContent(body)), body) << body.toStdString();
}

TEST(BodyFile, RestoringDropsLeadingEmptyLinesOnly) {
    EXPECT_EQ(restoredFrom("\r\n\r\na\r\n\r\nb\r\n"), "a\r\n\r\nb");
    EXPECT_EQ(restoredFrom(""), "");
    EXPECT_EQ(restoredFrom("\r\n"), "");
    EXPECT_EQ(restoredFrom("no final line end"), "no final line end");
}

// Start-up restores the decoded text in one pass; it must give what the lines give, for every
// mix of CR, LF and text up to eight units long.
TEST(BodyFile, RestoringInOnePassGivesWhatTheLinesGive) {
    const QChar units[] = {u'a', u'\r', u'\n'};
    for (int length = 0; length <= 8; ++length) {
        int combinations = 1;
        for (int k = 0; k < length; ++k)
            combinations *= 3;
        for (int c = 0; c < combinations; ++c) {
            QString text;
            for (int k = 0, rest = c; k < length; ++k, rest /= 3)
                text += units[rest % 3];
            ASSERT_EQ(restoreBody(text), restoredByLines(text))
                << QString(text).replace(u'\r', u'R').replace(u'\n', u'N').toStdString();
        }
    }
}

TEST(BodyFile, AFileThatIsNotCodePage932ButIsUtf8ReadsAsUtf8) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"code_page_932", sjis(QStringLiteral("本文ｱ①")), QStringLiteral("本文ｱ①")},
        {"utf8_from_an_editor", QStringLiteral("本文です\n二行目😀\n").toUtf8(),
         QStringLiteral("本文です\n二行目😀\n")},
        {"utf8_with_a_byte_order_mark", "\xEF\xBB\xBF" + QStringLiteral("あ").toUtf8(),
         QStringLiteral("あ")},
        // Neither: each byte code page 932 cannot read becomes one U+FFFD, the rest reads.
        {"neither", QByteArray("a\x82\xA0\xFF"), QStringLiteral("aあ\uFFFD")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeBody(c.bytes), c.text) << c.name;
    // Saved again, marked UTF-8 keeps the emoji.
    EXPECT_EQ(bodyFileContent(restoreBody(decodeBody(cases[1].bytes))),
              "\xEF\xBB\xBF" + QStringLiteral("本文です\r\n二行目😀\r\n").toUtf8());
}

TEST(BodyFile, ABodyCodePage932CannotWriteIsMarkedUtf8AndReadsBackWhole) {
    const QString bodies[] = {
        QStringLiteral("😀"),
        QStringLiteral("家族👨‍👩‍👧\r\n旗🇯🇵 ❤️\r\n\r\n𠮷野家〜①ｱ"),
        QStringLiteral("e\u0301"),
        QStringLiteral("\uFEFFstarts with a no-break space of zero width"),
        QStringLiteral("\uFFFD"),
    };
    for (const QString& body : bodies) {
        const QByteArray file = bodyFileContent(body);
        EXPECT_EQ(file, "\xEF\xBB\xBF" + body.toUtf8() + "\r\n") << body.toStdString();
        EXPECT_EQ(restoreBody(decodeBody(file)), body) << body.toStdString();
    }
    // Marked by hand: the mark decides, whatever the bytes would read as in code page 932, and
    // a damaged sequence reads as U+FFFD while the rest reads.
    EXPECT_EQ(decodeBody("\xEF\xBB\xBF\xC3\xA9"), QStringLiteral("é"));
    EXPECT_EQ(decodeBody("\xEF\xBB\xBF"
                         "a\xFF\xE3\x81\x82\r\n"),
              QStringLiteral("a\uFFFDあ\r\n"));
}

TEST(BodyFile, ALongBodyRestoresWhole) {
    const QString line = QStringLiteral("あいうえおかきくけこ");
    QStringList lines(100000, line);
    const QString body = lines.join("\r\n");
    EXPECT_EQ(restoredFrom(bodyFileContent(body)), body);
}

} // namespace
