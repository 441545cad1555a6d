// The body file: the unsent body and one CR LF, in code page 932.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The body as the file's lines restore it: leading empty lines are dropped and the rest are
// joined with CR LF.
QString restoreBody(const QStringList& lines);

// The file's text: code page 932, or UTF-8 when the bytes are not valid code page 932 but are
// valid UTF-8.
QString decodeBody(QByteArrayView bytes);

// The file's bytes for a body held with CR LF line breaks.
QByteArray bodyFileContent(const QString& body);
