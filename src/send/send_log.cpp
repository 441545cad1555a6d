// Building and appending send log records.
#include "send/send_log.h"

#include "platform/codepage.h"
#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QDir>

// Turns a mail into a text record and appends it to the log file. appendSendLog stamps the current
// time, has the record built from the state's switches, and encodes the text only for the write;
// its result tells the caller whether the log changed.
QString generalDateTime(const QDateTime& time, const QLocale& locale) {
    QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    if (!timeFormat.contains(u's')) {
        // Short time forms stop at the minutes; the log wants the seconds as well.
        const qsizetype last = timeFormat.lastIndexOf(u'm');
        if (last >= 0) {
            qsizetype first = last;
            while (first > 0 && timeFormat[first - 1] == u'm')
                --first;
            // The mark before the minutes is repeated before the seconds, so "H.mm" becomes
            // "H.mm.ss". After a letter or a quote, as in "HH'h'mm", a colon is used instead.
            const QChar before = first > 0 ? timeFormat[first - 1] : QChar(u':');
            const QChar separator = before.isLetter() || before == u'\'' ? QChar(u':') : before;
            timeFormat.insert(last + 1, QString(separator) + QStringLiteral("ss"));
        }
    }
    return locale.toString(time.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(time.time(), timeFormat);
}

QString sendLogRecord(const OutgoingMail& mail, const AppState& s, const QString& dateText) {
    QString out;
    const auto line = [&out](const QString& text) { out += text + QStringLiteral("\r\n"); };
    // A switch counts as on only at exactly 1.
    if (s.logDate == 1) line(QStringLiteral("Date   : ") + dateText);
    if (s.logAddress == 1) line(QStringLiteral("To     : ") + mail.recipients);
    if (s.logSubject == 1) line(QStringLiteral("Subject: ") + mail.subject);
    if (s.logMessage == 1) {
        line(QStringLiteral("Message: "));
        line(mail.body);
    }
    // Written whatever the switches say, so even a record without fields leaves its separator.
    line(QString());
    line(QStringLiteral("@@") + QString(75, u'-') + QStringLiteral("@@"));
    line(QString());
    return out;
}

QString logFailureMessage(const QString& path) {
    return QStringLiteral("次のファイルに書き込めませんでした。\n") +
           QDir::toNativeSeparators(path);
}

bool appendSendLog(const OutgoingMail& mail, const AppState& s) {
    const QString record = sendLogRecord(mail, s, generalDateTime(QDateTime::currentDateTime()));
    if (!textfile::append(s.logPath, cp932::encode(record))) {
        ui::errorBox(logFailureMessage(s.logPath));
        return false;
    }
    return true;
}
