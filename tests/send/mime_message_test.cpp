// The MIME writer: folding and encoded words, charset choice, body encoding, the Date value.
#include "send/mime_message.h"

#include "qt_printing.h"
#include <QRegularExpression>

#include <gtest/gtest.h>
#include <iconv.h>

namespace {

// Checks the MIME writer by reading its output back through iconv, and by comparing its
// ISO-2022-JP bytes with those glibc makes. fromCharset turns bytes into text and decodeWords uses
// it for each encoded word of a header field, while glibcIso2022Jp goes the other way and supplies
// the reference bytes. Failed decoding gives a marker such as "<bad>" instead of partial text, so
// the comparison fails visibly. The other tests pin line lengths, the choice of charset and
// transfer encoding, and the Date value.
QString fromCharset(const QByteArray& bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-8", charset);
    QByteArray in = bytes, out(bytes.size() * 4 + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    // iconv counts these down as it goes, so the length written is the buffer size minus ol. Two
    // kanji in ISO-2022-JP take 10 bytes with their escapes: the buffer is 44, ol ends at 38, and
    // 6 bytes of UTF-8 are kept.
    size_t il = size_t(in.size()), ol = size_t(out.size());
    const bool ok = iconv(cd, &ip, &il, &op, &ol) != size_t(-1);
    iconv_close(cd);
    return ok ? QString::fromUtf8(out.left(out.size() - qsizetype(ol))) : QStringLiteral("<bad>");
}

// Decodes each encoded word of a folded field on its own and joins the results.
QString decodeWords(const QByteArray& field) {
    // Only the words are collected; the line breaks and blanks between them are dropped, as a mail
    // reader does between adjacent encoded words.
    static const QRegularExpression word(QStringLiteral(R"(=\?([^?]+)\?B\?([^?]*)\?=)"));
    QString out;
    for (const auto& m : word.globalMatch(QString::fromLatin1(field))) {
        const QByteArray bytes = QByteArray::fromBase64(m.captured(2).toLatin1());
        // The last escape in a word must be ESC ( B, the return to ASCII. A word without escapes
        // gives -1 on both sides and passes; one that ends in kanji mode gives "<open>".
        if (bytes.lastIndexOf('\x1b') != bytes.lastIndexOf("\x1b(B"))
            return QStringLiteral("<open>");
        out += fromCharset(bytes, m.captured(1).toLatin1().constData());
    }
    return out;
}

TEST(MimeFieldTest, WordsFillLinesCloseToTheLimitAndDecodeAlone) {
    const QString iso = QStringLiteral("携帯電話あての短いメール、ABC def 123。");
    const QString utf = QStringLiteral("①ｶﾀｶﾅと漢字😀");
    for (const QString& unit : {iso, utf}) {
        // Growing the text moves the break to different characters. The emoji takes two UTF-16
        // units and four UTF-8 bytes, so a word cut inside it would not decode alone.
        for (int repeat = 1; repeat <= 12; ++repeat) {
            const QString text = unit.repeated(repeat);
            const QByteArray field = mime::unstructuredField("Subject", text);
            const QList<QByteArray> lines = field.split('\n');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                // Splitting at LF leaves the CR on every line but the last, and the limit of 76
                // doesn't count it.
                const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
                EXPECT_LE(line.size(), 76) << line.constData();
                // A line that is followed by another must come within ten characters of the limit;
                // the last one may be short.
                if (i + 1 < lines.size()) {
                    EXPECT_TRUE(lines[i].endsWith('\r')) << "bare LF";
                    EXPECT_GE(line.size(), 66) << "line left short: " << line.constData();
                }
                // Without the leading blank, a reader would take the line for a new header field.
                if (i > 0) {
                    EXPECT_TRUE(line.startsWith(' '));
                }
            }
            EXPECT_EQ(decodeWords(field), text) << field.constData();
            EXPECT_TRUE(field.contains(unit == iso ? "=?ISO-2022-JP?B?" : "=?UTF-8?B?"));
        }
    }
}

TEST(MimeFieldTest, PlainAsciiStaysPlainOnlyWhenItReadsBackTheSame) {
    EXPECT_EQ(mime::unstructuredField("Subject", "Hello world"), "Subject: Hello world");
    EXPECT_EQ(mime::unstructuredField("Subject", ""), "Subject:");
    // Outer or doubled blanks can be lost in folding, and text that looks like an encoded word
    // would be decoded by the reader, so these are encoded although they are ASCII.
    for (const char* s : {" lead", "trail ", "two  blanks", "=?utf-8?B?eA==?="})
        EXPECT_TRUE(mime::unstructuredField("Subject", s).contains("=?ISO-2022-JP?B?")) << s;
    EXPECT_EQ(mime::mailboxField("From", "Taro Yamada", "me@example.jp"),
              "From: Taro Yamada <me@example.jp>");
    EXPECT_EQ(mime::mailboxField("From", "", "me@example.jp"), "From: me@example.jp");
    // A bare comma would separate two mailboxes.
    EXPECT_TRUE(mime::mailboxField("From", "Yamada, Taro", "a@b").startsWith("From: =?"));
    // The address has 71 characters, 74 with its brackets and leading blank. It fits a line of its
    // own but not the rest of the one holding the encoded name.
    const QByteArray folded =
        mime::mailboxField("From", QStringLiteral("山田"), QString(60, u'a') + "@example.jp");
    EXPECT_TRUE(folded.contains("?=\r\n <aaaa")) << folded.constData();
    // A display name word too long for any line is encoded, so it can be split (found by
    // fuzzing: it went out plain on a line of 80 and more).
    const QByteArray longWord = mime::mailboxField("From", "EE-" + QString(75, u'/'), "a@b");
    EXPECT_TRUE(longWord.startsWith("From: =?")) << longWord.constData();
    for (const QByteArray& line : longWord.split('\n'))
        EXPECT_LE(line.size(), 77) << line.constData(); // 76 and the CR
}

TEST(MimeCharsetTest, TwinsBecomeJisFormsAndOnlyStrictIso2022JpIsUsed) {
    // charsetFor doesn't make this replacement itself: below, "～" gives Utf8 and "〜" gives
    // Iso2022Jp, so the order of the two calls decides the charset.
    EXPECT_EQ(mime::jisForms(QStringLiteral("～∥－￠￡￢＋")), QStringLiteral("〜‖−¢£¬＋"));
    struct Case {
        QString text;
        mime::Charset charset;
    };
    // In the last row the text itself holds an escape sequence, which an ISO-2022-JP reader would
    // obey as a shift to kanji.
    const Case cases[] = {
        {"ascii", mime::Charset::Iso2022Jp},
        {QStringLiteral("漢字〜‖−¢£¬―"), mime::Charset::Iso2022Jp},
        {QStringLiteral("ｶﾅ"), mime::Charset::Utf8}, // never turned into full-width kana
        {QStringLiteral("①"), mime::Charset::Utf8},  // a code page 932 extension
        {QStringLiteral("～"), mime::Charset::Utf8}, // the code page form itself
        {QStringLiteral("a\x1b$Bb"), mime::Charset::Utf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mime::charsetFor(c.text), c.charset) << qPrintable(c.text);
}

// The longest addresses the checks let through still leave every line within 998 octets.
TEST(MimeFieldTest, NoHeaderLinePassesNineHundredNinetyEightOctets) {
    // 64 characters, the at sign and a domain of 255 make 320. Twenty of them come to 6400, so the
    // recipient field can't stay on one line.
    const QString longest = QString(64, u'a') + "@" + QString(252, u'b') + ".jp";
    mime::Message m;
    m.date = QDateTime::currentDateTime();
    m.fromName = QString(200, QChar(u'名'));
    m.fromAddress = m.replyTo = longest;
    for (int i = 0; i < 20; ++i)
        m.to << longest;
    m.subject = QString(300, QChar(u'件'));
    m.body = QStringLiteral("本文");
    m.mailer = QStringLiteral("Korinto ver3.1");
    m.messageId = mime::newMessageId(QString(252, u'b') + ".jp", m.date);
    const QByteArray message = mime::compose(m);
    const QByteArray head = message.left(message.indexOf("\r\n\r\n"));
    for (const QByteArray& line : head.split('\n'))
        EXPECT_LE(line.size(), 998 + 1) << line.left(40).toStdString(); // the CR counts here
}

// glibc's converter, as the writer used it for every field before it had a table of its own.
std::optional<QByteArray> glibcIso2022Jp(const QString& text) {
    const QByteArray in = text.toUtf8();
    iconv_t cd = iconv_open("ISO-2022-JP", "UTF-8");
    // A single kana shows the need for room: 3 bytes of UTF-8 become 8, two for the character and
    // six for the escapes around it.
    QByteArray out(in.size() * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in.constData());
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
    // A result above 0 counts characters that were replaced by others, so only 0 is an exact
    // conversion. The second call, with no input, writes the closing shift to ASCII and must come
    // before outLeft is used for the length.
    bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == 0 &&
              iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != size_t(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.truncate(out.size() - qsizetype(outLeft));
    return out;
}

TEST(MimeCharsetTest, WritesTheBytesGlibcWritesForEveryCharacterOfTheBasicPlane) {
    // Each character alone and between ASCII, so every shift in and out is compared too.
    int differ = 0;
    for (char32_t c = 0x20; c < 0x10000; ++c) {
        // Half a surrogate pair is no character.
        if (c >= 0xD800 && c < 0xE000) continue;
        // The character stands twice in the second text, which also shows that no shift is written
        // between neighbours of one set.
        for (const QString& text : {QString(QChar(c)), "a" + QString(QChar(c)) + QChar(c) + "b"}) {
            const auto expected = glibcIso2022Jp(text);
            const bool kana = expected && expected->contains("\x1b(I");
            const auto got = mime::toIso2022Jp(text);
            // Each mismatch is counted, but only the first five are printed; the check after the
            // loop reports the total.
            if (got != (kana ? std::nullopt : expected) && ++differ <= 5)
                ADD_FAILURE() << "U+" << std::hex << unsigned(c);
        }
    }
    EXPECT_EQ(differ, 0);
}

TEST(MimeBodyTest, SevenBitJisLinesOrBase64) {
    const mime::Body jis = mime::encodeBody(QStringLiteral("一行目\r\nabc\n三行目\r"));
    EXPECT_EQ(jis.charset, mime::Charset::Iso2022Jp);
    EXPECT_EQ(jis.transferEncoding, "7bit");
    // The final CR becomes a line end and the writer adds one more, giving four CR LF and thus
    // five pieces, the last of them empty.
    const QList<QByteArray> lines = jis.bytes.split('\n');
    ASSERT_EQ(lines.size(), 5) << "four lines: a lone LF and a lone CR became line ends";
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r'));
        // Each line that leaves ASCII has to return to it before its CR, since a reader starts
        // each line in ASCII.
        EXPECT_TRUE(!lines[i].contains('\x1b') || lines[i].endsWith("\x1b(B\r"));
    }
    EXPECT_EQ(fromCharset(jis.bytes, "ISO-2022-JP"),
              QStringLiteral("一行目\r\nabc\r\n三行目\r\n\r\n"));

    // 998 characters is the longest line allowed without its CR LF; one more moves the body to
    // base64 without changing its charset.
    EXPECT_EQ(mime::encodeBody(QString(998, u'a')).transferEncoding, "7bit");
    const mime::Body longLine = mime::encodeBody(QString(999, u'a'));
    EXPECT_EQ(longLine.transferEncoding, "base64");
    EXPECT_EQ(longLine.charset, mime::Charset::Iso2022Jp);
    for (const QByteArray& l : longLine.bytes.split('\n'))
        EXPECT_LE(l.size(), 77);

    const mime::Body utf = mime::encodeBody(QStringLiteral("①\r\n.x"));
    EXPECT_EQ(utf.charset, mime::Charset::Utf8);
    EXPECT_EQ(utf.transferEncoding, "base64");
    // The closing CR LF is added before the base64 step, and the dot that starts a line comes back
    // single.
    EXPECT_EQ(QByteArray::fromBase64(utf.bytes), QStringLiteral("①\r\n.x\r\n").toUtf8());
}

TEST(MimeDateTest, LocalTimeWithItsOffset) {
    const QDateTime tokyo(QDate(2026, 12, 22), QTime(1, 37, 21), Qt::OffsetFromUTC, 9 * 3600);
    EXPECT_EQ(mime::dateValue(tokyo), "Tue, 22 Dec 2026 01:37:21 +0900");
    // Minus 12600 seconds is three and a half hours, hence -0330; the day 7 has no leading zero.
    const QDateTime west(QDate(2027, 3, 7), QTime(23, 5, 9), Qt::OffsetFromUTC, -(3 * 3600 + 1800));
    EXPECT_EQ(mime::dateValue(west), "Sun, 7 Mar 2027 23:05:09 -0330");
}

} // namespace
