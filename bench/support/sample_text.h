// Sample files for the benchmarks: bodies of mixed Japanese text, a full address book, settings.
#pragma once

#include "addressbook/address_book_file.h"
#include "app/app_state.h"
#include "app/settings_file.h"
#include "counter/byte_count.h"
#include "platform/codepage.h"

#include <QList>
#include <QString>

namespace benchtext {

// A body of mixed Japanese text with CR LF line breaks, of at least the given code page bytes.
inline QString mixedBody(qsizetype bytes) {
    const QString lines[] = {
        QStringLiteral("今日は晴れ、明日は雨になるでしょう。"),
        QStringLiteral("Meeting at 10:30, room 4B - bring the slides."),
        QStringLiteral("ｶﾀｶﾅﾃﾞｽ ﾊﾝｶｸ ﾓｼﾞ"),
        QStringLiteral("ひらがなとカタカナと漢字が混ざった文章〜です。"),
        QStringLiteral("ｏｋ！　全角英数字ＡＢＣ１２３と①②③"),
    };
    QString body;
    for (qsizetype i = 0, total = 0; total < bytes; ++i) {
        body += lines[i % 5];
        body += QLatin1String("\r\n");
        total += cp932::byteLength(lines[i % 5]) + 2;
    }
    return body;
}

// A body that leaves room for one double-byte character below the given measured count.
inline QString bodyBelow(qsizetype bytes) {
    QString body = mixedBody(bytes);
    qsizetype count = measuredByteCount(body, false);
    while (count > bytes - 2) {
        count -= body.endsWith(QLatin1String("\r\n")) ? 0 : cp932::byteLength(body.right(1));
        body.chop(body.endsWith(QLatin1String("\r\n")) ? 2 : 1);
    }
    return body;
}

// A book of the given number of entries, as its file holds it.
inline QByteArray bookFile(int entries) {
    QList<addressbook::Entry> book;
    book.reserve(entries);
    for (int i = 0; i < entries; ++i)
        book.append(
            {QStringLiteral("山田 太郎%1").arg(i), QStringLiteral("user%1@example.ne.jp").arg(i)});
    return addressbook::format(book);
}

// Korinto's settings: the window at the top left, the given carrier and limit ("NoLimit" turns
// the limit test off).
inline QByteArray settingsFile(const char* carrier, std::int16_t maxCharacters) {
    AppState s;
    s.carrier = Carrier::fromText(QString::fromLatin1(carrier));
    s.maxCharacters = maxCharacters;
    return settingsfile::content(s, {0, 0, 0, 4500, 6390, QString()});
}

} // namespace benchtext
