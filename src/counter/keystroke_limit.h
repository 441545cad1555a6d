// The keystroke limit test: whether a character may still go into the body.
#pragma once

#include <QString>
#include <QStringView>

class QKeyEvent;

// The test itself: a body of count measured bytes, selection of them about to be replaced, and a
// character worth 1 + extra bytes. Greater-or-equal, so a character that brings the count exactly
// to the limit still goes in.
bool keystrokeRefused(qsizetype count, qsizetype selection, int extra, int byteLimit);

// The characters of text that pass when typed one by one in order into a body of count bytes
// with selection bytes selected, after the text before (the paragraph up to the insertion
// point): a refused character is dropped and leaves the selection in place, an accepted one
// replaces it and adds what it changes in the count. A user-perceived character is accepted or
// refused whole: it is tested as worth what it adds, so a variation selector or a joiner that
// goes into the emoji before it adds nothing. A line break is tested as a one-byte character.
struct TypedCharacters {
    QString accepted;
    bool refusedAny = false;
};
TypedCharacters typeCharacters(QStringView text, QStringView before, qsizetype count,
                               qsizetype selection, int byteLimit, bool countLineBreaks);

// What a key press does in the body, decided as the text control decides it.
enum class KeyEffect {
    None,           // inserts nothing: cursor movement, Delete, Cut, Copy, a bare modifier
    Backspace,      // always passes
    OneByteCommand, // Enter and the paste, undo and redo keys: tested as one one-byte character
    Text,           // inserts the event's text
};
KeyEffect keyEffect(const QKeyEvent& event, bool tabChangesFocus);
