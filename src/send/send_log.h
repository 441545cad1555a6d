// The send log: one record per send, appended to mail.log.
#pragma once

#include "app/app_state.h"
#include "app/outgoing_mail.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The locale's short date, a blank, and the time with seconds ("2026/12/22 1:37:21").
QString generalDateTime(const QDateTime& time, const QLocale& locale = QLocale::system());

// The record of a mail just sent, its lines chosen by the state's four log switches, every line
// ended by CR LF.
QString sendLogRecord(const OutgoingMail& mail, const AppState& switches, const QString& dateText);

// Appends the record now, in code page 932, to the state's log file. When the file cannot be
// written an error box names it and the result is false.
bool appendSendLog(const OutgoingMail& mail, const AppState& state);

// The error box's text for a log that could not be written.
QString logFailureMessage(const QString& path);
