// The keystroke limit test and the key decisions it rests on.
#include "counter/keystroke_limit.h"

#include "platform/codepage.h"

#include <QKeyEvent>
#include <QKeySequence>

bool keystrokeRefused(qsizetype count, qsizetype selection, int extra, int byteLimit) {
    return count - selection + extra >= byteLimit;
}

namespace {

bool isLineBreak(char32_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

} // namespace

TypedCharacters typeCharacters(QStringView text, qsizetype count, qsizetype selection,
                               int byteLimit, bool countLineBreaks) {
    TypedCharacters out;
    bool afterCr = false; // CR LF goes in as a single line break
    for (qsizetype i = 0; i < text.size();) {
        const QChar first = text[i];
        const qsizetype units =
            first.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        const char32_t c =
            units == 2 ? QChar::surrogateToUcs4(first, text[i + 1]) : char32_t(first.unicode());
        const int length = cp932::codePointLength(c);
        const bool backspace = c == 8;
        if (!backspace && keystrokeRefused(count, selection, length == 2 ? 1 : 0, byteLimit)) {
            out.refusedAny = true;
            afterCr = false;
        } else {
            out.accepted.append(text.mid(i, units));
            int worth = length;
            if (isLineBreak(c)) worth = (c == u'\n' && afterCr) ? 0 : (countLineBreaks ? 2 : 0);
            count = count - selection + worth;
            selection = 0;
            afterCr = c == u'\r';
        }
        i += units;
    }
    return out;
}

namespace {

// The text control's own rule for a key whose text it inserts.
bool insertsText(const QKeyEvent& event, bool tabChangesFocus) {
    const QString text = event.text();
    if (text.isEmpty()) return false;
    const QChar c = text.front();
    if (c.category() == QChar::Other_Format) return true;
    const Qt::KeyboardModifiers mods = event.modifiers();
    if (mods == Qt::ControlModifier || mods == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return true;
    if (c.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate()) return true;
    return c == u'\t' && !tabChangesFocus;
}

} // namespace

KeyEffect keyEffect(const QKeyEvent& event, bool tabChangesFocus) {
    // No standard shortcut is a printable key without Ctrl, Alt or Meta: typed text is decided
    // without asking the key bindings, which is the slow part of the decision.
    const QString text = event.text();
    if (!(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
        !text.isEmpty() && text.front().isPrint())
        return KeyEffect::Text;
    if (event.matches(QKeySequence::SelectAll) || event.matches(QKeySequence::Copy))
        return KeyEffect::None;
    if (tabChangesFocus && (event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab))
        return KeyEffect::None;
    if (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier))
        return KeyEffect::Backspace;
    if (event.matches(QKeySequence::InsertParagraphSeparator) ||
        event.matches(QKeySequence::InsertLineSeparator) || event.matches(QKeySequence::Paste) ||
        event.matches(QKeySequence::Undo) || event.matches(QKeySequence::Redo))
        return KeyEffect::OneByteCommand;
    if (event.matches(QKeySequence::Cut) || event.matches(QKeySequence::Delete) ||
        event.matches(QKeySequence::DeleteEndOfWord) ||
        event.matches(QKeySequence::DeleteStartOfWord) ||
        event.matches(QKeySequence::DeleteCompleteLine))
        return KeyEffect::None;
    return insertsText(event, tabChangesFocus) ? KeyEffect::Text : KeyEffect::None;
}
