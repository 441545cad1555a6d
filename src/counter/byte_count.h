// The body's measured size: its bytes in code page 932, line breaks counted or left out.
#pragma once

#include <QStringView>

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
