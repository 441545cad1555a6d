// The send log: one record per send, appended to mail.log.
#pragma once

#include "app/app_state.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// The locale's short date, a blank, and the time with seconds ("2026/12/22 1:37:21").
QString generalDateTime(const QDateTime& time, const QLocale& locale = QLocale::system());

// The record of the send just made, its lines chosen by the four switches, every line ended by
// CR LF.
QString sendLogRecord(const AppState& state, const QString& dateText);

// Appends the record now, in code page 932. When the file cannot be written an error box names
// it and false is returned.
bool appendSendLog(const AppState& state);

// The error box's text for a log that could not be written.
QString logFailureMessage(const QString& path);
