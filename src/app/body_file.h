// The body file: the unsent body and one CR LF, in code page 932 or, when the body holds a
// character code page 932 cannot write, in UTF-8 after a byte-order mark.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The largest body file read: 32 MiB, twice the largest body the program is made for. The body
// box takes about 17 times its file's size in memory; a larger file is reported as unreadable and
// left alone.
inline constexpr qint64 maxBodyFileSize = qint64(32) << 20;

// The body as the file's decoded text restores it: its lines (ended by CR LF, CR or LF, the last
// end optional) without the leading empty ones, joined with CR LF.
QString restoreBody(QStringView text);

// The file's text: UTF-8 when it starts with the byte-order mark (the mark is dropped), otherwise
// code page 932, or UTF-8 when the bytes are not valid code page 932 but are valid UTF-8.
QString decodeBody(QByteArrayView bytes);

// The file's bytes for a body held with CR LF line breaks.
QByteArray bodyFileContent(const QString& body);
