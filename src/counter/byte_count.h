// The body's measured size: its bytes in code page 932, line breaks counted or left out.
#pragma once

#include <QStringView>

// For text held with CR LF line breaks: with countLineBreaks false every CR LF pair is removed
// first (one left-to-right pass), and a lone CR or LF counts one byte.
qsizetype measuredByteCount(QStringView text, bool countLineBreaks);

// For the editor's raw text, where U+2029 and U+2028 stand for a CR LF.
qsizetype editorByteCount(QStringView rawText, bool countLineBreaks);
