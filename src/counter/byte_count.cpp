// Counting the body in code page 932 bytes.
#include "counter/byte_count.h"

#include "platform/codepage.h"

qsizetype measuredByteCount(QStringView text, bool countLineBreaks) {
    if (countLineBreaks) return cp932::byteLength(text);
    qsizetype total = 0;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        const qsizetype crlf = text.indexOf(u"\r\n", start);
        const qsizetype end = crlf < 0 ? n : crlf;
        total += cp932::byteLength(text.mid(start, end - start));
        if (crlf < 0) break;
        start = crlf + 2;
    }
    return total;
}

qsizetype editorByteCount(QStringView rawText, bool countLineBreaks) {
    qsizetype total = 0;
    qsizetype separators = 0;
    qsizetype start = 0;
    const qsizetype n = rawText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = rawText[i].unicode();
        if (u == 0x2029 || u == 0x2028) {
            total += cp932::byteLength(rawText.mid(start, i - start));
            ++separators;
            start = i + 1;
        }
    }
    total += cp932::byteLength(rawText.mid(start));
    return countLineBreaks ? total + 2 * separators : total;
}
