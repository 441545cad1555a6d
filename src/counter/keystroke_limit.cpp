// The keystroke limit test and the key decisions it rests on.
#include "counter/keystroke_limit.h"

#include "counter/byte_count.h"
#include "platform/codepage.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QTextBoundaryFinder>

bool keystrokeRefused(qsizetype count, qsizetype selection, int extra, int byteLimit) {
    return count - selection + extra >= byteLimit;
}

namespace {

bool isLineBreak(char32_t c) {
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

// Enough of the text before a character to count what it adds to the one it joins. Only a run of
// more flags than this could be counted otherwise, and then by one flag.
constexpr qsizetype contextUnits = 64;

char32_t codePointAt(QStringView text, qsizetype i) {
    const QChar first = text[i];
    if (first.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[i + 1]);
    return first.unicode();
}

char32_t lastCodePoint(QStringView text) {
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

qsizetype unitsOf(char32_t c) {
    return c > 0xFFFF ? 2 : 1;
}

// Where each character of text ends, the text taken by itself: its user-perceived characters,
// except that a line break goes in one code point at a time (CR LF as two).
QList<qsizetype> characterEnds(QStringView text) {
    QList<qsizetype> ends;
    bool plain = true;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        i += unitsOf(c);
        if (i < text.size() && !startsNewCharacter(c, codePointAt(text, i)) && c != u'\r') {
            plain = false;
            break;
        }
        ends.append(i);
    }
    if (plain) return ends;
    ends.clear();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype from = 0;
    for (qsizetype to = finder.toNextBoundary(); to != -1; to = finder.toNextBoundary()) {
        if (to - from == 2 && text[from] == u'\r' && text[from + 1] == u'\n') ends.append(from + 1);
        ends.append(to);
        from = to;
    }
    return ends;
}

// The bytes the character adds after the text before it: its own bytes when it surely starts a
// character of its own, otherwise what it changes in the count of the character it joins.
qsizetype addedBytes(QStringView character, QStringView before) {
    const char32_t c = codePointAt(character, 0);
    if (unitsOf(c) == character.size() && cp932::hasForm(c) &&
        (before.isEmpty() || startsNewCharacter(lastCodePoint(before), c)))
        return cp932::codePointLength(c);
    QStringView context = before.right(contextUnits);
    if (!context.isEmpty() && context.front().isLowSurrogate()) context = context.sliced(1);
    const QString joined = context.toString().append(character);
    return editorCount(joined).bytes - editorCount(context).bytes;
}

} // namespace

TypedCharacters typeCharacters(QStringView text, QStringView before, qsizetype count,
                               qsizetype selection, int byteLimit, bool countLineBreaks) {
    TypedCharacters out;
    QString context = before.right(contextUnits).toString();
    bool afterCr = false; // CR LF goes in as a single line break
    qsizetype from = 0;
    for (const qsizetype to : characterEnds(text)) {
        const QStringView character = text.sliced(from, to - from);
        from = to;
        const char32_t c = codePointAt(character, 0);
        const bool backspace = c == 8;
        // A line break is tested as a one-byte character, whether it counts or not.
        const qsizetype worth = isLineBreak(c) ? 1 : addedBytes(character, context);
        if (!backspace && keystrokeRefused(count, selection, int(worth - 1), byteLimit)) {
            out.refusedAny = true;
            afterCr = false;
            continue;
        }
        out.accepted.append(character);
        qsizetype counted = worth;
        if (isLineBreak(c)) counted = (c == u'\n' && afterCr) ? 0 : (countLineBreaks ? 2 : 0);
        count = count - selection + counted;
        selection = 0;
        afterCr = c == u'\r';
        context.append(character);
        if (context.size() > 2 * contextUnits) context = context.right(contextUnits);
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
