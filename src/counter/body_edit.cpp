// The body box.
#include "counter/body_edit.h"

#include "counter/byte_count.h"
#include "counter/keystroke_limit.h"
#include "platform/codepage.h"
#include "platform/spoken_notice.h"
#include "platform/ui_services.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

// The sums of every paragraph's kept count. A paragraph's count is added when it is made and
// taken off when its paragraph goes (the document deletes a paragraph's user data with it), so a
// split or a join moves the sums by difference, never by summing all paragraphs. The document's
// paragraphs can outlive the box's own members, so the last holder frees the sums.
struct BodyCountTally {
    qsizetype bytes = 0;
    qsizetype lineSeparators = 0;
    qsizetype holders = 1; // the box, and every paragraph's count
    void release() {
        if (--holders == 0) delete this;
    }
};

namespace {

// A paragraph's own count, kept on the paragraph and rewritten whenever its text changes.
struct ParagraphCount : QTextBlockUserData {
    explicit ParagraphCount(BodyCountTally* sums)
        : tally(sums) {
        ++tally->holders;
    }
    ~ParagraphCount() override {
        tally->bytes -= count.bytes;
        tally->lineSeparators -= count.lineBreaks;
        tally->release();
    }
    void set(EditorCount c) {
        tally->bytes += c.bytes - count.bytes;
        tally->lineSeparators += c.lineBreaks - count.lineBreaks;
        count = c;
    }
    BodyCountTally* tally;
    EditorCount count;
};

// Counts the paragraph afresh from its text, moving the sums by the difference.
void measure(QTextBlock& block, BodyCountTally* tally, QStringView text) {
    auto* kept = static_cast<ParagraphCount*>(block.userData());
    if (!kept) {
        kept = new ParagraphCount(tally);
        block.setUserData(kept); // the paragraph owns it
    }
    kept->set(editorCount(text));
}

void measure(QTextBlock& block, BodyCountTally* tally) {
    measure(block, tally, block.text());
}

// Past this many paragraphs a change is read in one piece: asking each paragraph for its text
// costs a search of the document and a copy apiece.
constexpr int paragraphsReadOneByOne = 8;

// The paragraph's text just before the position, which a typed character may join. A character
// of code page 932 there is enough context, and costs no range of text to find: a character that
// goes into one counts as no more than it would on its own.
QString textBefore(QTextDocument* document, int position) {
    if (position <= 0) return QString();
    const QChar previous = document->characterAt(position - 1);
    if (previous == QChar::ParagraphSeparator) return QString();
    if (!previous.isSurrogate() && cp932::hasForm(previous.unicode())) return QString(previous);
    const int paragraphStart = document->findBlock(position).position();
    QTextCursor range(document);
    range.setPosition(qMax(paragraphStart, position - 64));
    range.setPosition(position, QTextCursor::KeepAnchor);
    return range.selectedText();
}

} // namespace

BodyEdit::BodyEdit(QWidget* parent)
    : QPlainTextEdit(parent)
    , tally_(new BodyCountTally)
    , refusalNotice_(new SpokenNotice(QStringLiteral("上限のため入力できません"), this)) {
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    recountAll();
    // contentsChange comes before textChanged, so the count is current when countUpdated is raised.
    connect(document(), &QTextDocument::contentsChange, this, &BodyEdit::contentsChange);
    connect(this, &QPlainTextEdit::textChanged, this, &BodyEdit::countUpdated);
}

BodyEdit::~BodyEdit() {
    tally_->release();
}

void BodyEdit::recountAll() {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        measure(block, tally_);
    paragraphs_ = document()->blockCount();
}

void BodyEdit::contentsChange(int position, int /*charsRemoved*/, int charsAdded) {
    QTextDocument* doc = document();
    QTextBlock first = doc->findBlock(position);
    QTextBlock last = doc->findBlock(position + charsAdded);
    if (!first.isValid()) return recountAll();
    if (!last.isValid()) last = doc->lastBlock();
    // Paragraphs that went have taken their counts off already; the ones the change touched or
    // made are counted afresh.
    paragraphs_ = doc->blockCount();
    if (last.blockNumber() - first.blockNumber() < paragraphsReadOneByOne) {
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            measure(block, tally_);
            if (block == last) break;
        }
        return;
    }
    // The raw text of the paragraphs, each followed by a paragraph separator. The document's
    // whole text is copied fragment by fragment into a string of its size; a cursor's range
    // grows its string as it goes, many times slower.
    const int from = first.position();
    const int to = last.position() + last.length() - 1;
    QString text;
    qsizetype offset = 0;
    if (2 * qint64(to - from) > doc->characterCount()) {
        text = doc->toRawText();
        offset = from;
    } else {
        QTextCursor range(doc);
        range.setPosition(from);
        range.setPosition(to, QTextCursor::KeepAnchor);
        text = range.selectedText();
    }
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const qsizetype length = block.length() - 1;
        if (offset + length <= text.size())
            measure(block, tally_, QStringView(text).sliced(offset, length));
        else
            measure(block, tally_);
        offset += length + 1;
        if (block == last) break;
    }
}

qsizetype BodyEdit::measuredCount() const {
    const qsizetype breaks = tally_->lineSeparators + paragraphs_ - 1;
    return tally_->bytes + (rules_.countLineBreaks ? 2 * breaks : 0);
}

qsizetype BodyEdit::recountedCount() const {
    return editorByteCount(document()->toRawText(), rules_.countLineBreaks);
}

void BodyEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusEntered();
}

void BodyEdit::refuse() {
    ui::beep();
    refusalNotice_->give();
}

QString editorToCrlf(QString raw) {
    QString out;
    out.reserve(raw.size() + raw.size() / 16);
    for (QChar c : raw) {
        if (c.unicode() == 0x2029 || c.unicode() == 0x2028)
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

QString crlfToEditor(QString crlf) {
    // One pass: QString::replace moves the rest of a long text for every pair it finds.
    const qsizetype n = crlf.size();
    QChar* const first = crlf.data();
    QChar* o = first;
    for (qsizetype i = 0; i < n; ++i) {
        if (first[i] == u'\r' && i + 1 < n && first[i + 1] == u'\n') ++i;
        *o++ = first[i];
    }
    crlf.truncate(o - first);
    return crlf;
}

void BodyEdit::setRules(BodyRules rules) {
    rules_ = rules;
}

QString BodyEdit::text() const {
    return editorToCrlf(document()->toRawText());
}

void BodyEdit::setText(const QString& crlfText) {
    setPlainText(crlfToEditor(crlfText));
}

qsizetype BodyEdit::rangeCount(int from, int to) const {
    if (to <= from) return 0;
    QTextCursor range(document());
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    return editorByteCount(range.selectedText(), rules_.countLineBreaks);
}

qsizetype BodyEdit::selectionCount() const {
    const QTextCursor cursor = textCursor();
    return rangeCount(cursor.selectionStart(), cursor.selectionEnd());
}

qsizetype BodyEdit::replacedCount(const QInputMethodEvent& event) const {
    // The text control first removes the selection, then replaces a range counted from the
    // cursor in what is left; a position outside the text leaves the range empty.
    const QTextCursor cursor = textCursor();
    const int selStart = cursor.selectionStart();
    const int selLength = cursor.selectionEnd() - selStart;
    const int lastPosition = document()->characterCount() - 1 - selLength;
    auto valid = [&](int p) { return p >= 0 && p <= lastPosition; };
    int from = selStart + event.replacementStart();
    if (!valid(from)) from = selStart;
    int to = from + event.replacementLength();
    if (!valid(to)) to = from;
    // Back to positions in the text as it is now, on either side of the selection.
    qsizetype replaced = rangeCount(from, qMin(to, selStart));
    if (to > selStart) replaced += rangeCount(qMax(from, selStart) + selLength, to + selLength);
    return replaced + rangeCount(selStart, selStart + selLength);
}

void BodyEdit::keyPressEvent(QKeyEvent* event) {
    const std::optional<int> limit = rules_.byteLimit;
    if (!limit || isReadOnly()) return QPlainTextEdit::keyPressEvent(event);

    switch (keyEffect(*event, tabChangesFocus())) {
    case KeyEffect::None:
    case KeyEffect::Backspace:
        return QPlainTextEdit::keyPressEvent(event);
    case KeyEffect::OneByteCommand:
        if (keystrokeRefused(measuredCount(), selectionCount(), 0, *limit)) {
            refuse();
            event->accept();
            return;
        }
        return QPlainTextEdit::keyPressEvent(event);
    case KeyEffect::Text:
        break;
    }

    const TypedCharacters typed =
        typeCharacters(event->text(), textBefore(document(), textCursor().selectionStart()),
                       measuredCount(), selectionCount(), *limit, rules_.countLineBreaks);
    if (!typed.refusedAny) return QPlainTextEdit::keyPressEvent(event);
    refuse();
    if (typed.accepted.isEmpty()) {
        event->accept();
        return;
    }
    QKeyEvent accepted(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(), typed.accepted,
                       event->isAutoRepeat(), event->count(), event->device());
    QPlainTextEdit::keyPressEvent(&accepted);
    event->setAccepted(accepted.isAccepted());
}

void BodyEdit::inputMethodEvent(QInputMethodEvent* event) {
    const std::optional<int> limit = rules_.byteLimit;
    if (!limit || isReadOnly() || event->commitString().isEmpty())
        return QPlainTextEdit::inputMethodEvent(event);

    // The commit goes in where the replacement starts, counted from the cursor.
    const QTextCursor cursor = textCursor();
    const int insertion =
        qBound(0, cursor.selectionStart() + event->replacementStart(), cursor.selectionStart());
    const TypedCharacters typed =
        typeCharacters(event->commitString(), textBefore(document(), insertion), measuredCount(),
                       replacedCount(*event), *limit, rules_.countLineBreaks);
    if (!typed.refusedAny) return QPlainTextEdit::inputMethodEvent(event);
    refuse();
    // The event still goes through, with its preedit, so the composition on screen stays in step
    // with the input method; only the refused characters leave the commit.
    QInputMethodEvent accepted(event->preeditString(), event->attributes());
    accepted.setCommitString(typed.accepted, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&accepted);
    event->setAccepted(accepted.isAccepted());
}
