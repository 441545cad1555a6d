// The body's measured size: its bytes in code page 932, line breaks counted or left out, and two
// bytes for each user-perceived character that code page 932 cannot write.
#pragma once

#include <QStringView>

// A user-perceived character (a grapheme cluster: an emoji, a sequence of emoji joined by zero
// width joiners, a flag, a symbol with a variation selector, a kanji outside the code page, a
// letter with a combining mark) counts as its code points' bytes in code page 932 when each of
// them has a form there, and as one full-width character, two bytes, when any of them has none:
// a character of code page 932 followed by a variation selector or a combining mark without a
// form counts two bytes in all. A lone surrogate counts as the one "?" it is written as.

// For text held with CR LF line breaks: with countLineBreaks false every CR LF pair is removed
// first (one left-to-right pass), and a lone CR or LF counts one byte.
qsizetype measuredByteCount(QStringView text, bool countLineBreaks);

// For the editor's raw text, where U+2029 and U+2028 stand for a CR LF.
qsizetype editorByteCount(QStringView rawText, bool countLineBreaks);

// The same count in its two parts: the bytes of everything but the line breaks, and the number of
// line breaks (each worth two bytes when they are counted).
struct EditorCount {
    qsizetype bytes = 0;
    qsizetype lineBreaks = 0;
};
EditorCount editorCount(QStringView rawText);

// Whether a user-perceived character surely ends between the two code points, whatever text
// surrounds them: always around a line break (but inside CR LF), and between two characters of
// code page 932 unless the second is one that joins the one before it.
bool startsNewCharacter(char32_t previous, char32_t next);
