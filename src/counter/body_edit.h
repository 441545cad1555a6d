// The body box: a multi-line editor that keeps its own measured byte count.
#pragma once

#include <QPlainTextEdit>
#include <optional>

class SpokenNotice;
struct BodyCountTally;

// What the body box holds its text to: the byte limit, none when absent, and whether a line
// break counts (two bytes) or not.
struct BodyRules {
    std::optional<int> byteLimit;
    bool countLineBreaks = false;
};

class BodyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BodyEdit(QWidget* parent = nullptr);
    ~BodyEdit() override;

    // The text with CR LF line breaks, as the rest of the program holds it.
    QString text() const;
    void setText(const QString& crlfText);

    // Takes effect at the next keystroke and the next reading of the count. Before the first
    // call there is no limit and line breaks do not count.
    void setRules(BodyRules rules);

    // The measured byte count of the current text under the current line-break setting. Kept
    // from the last change, so reading it costs nothing.
    qsizetype measuredCount() const;

    // The same count taken afresh from the whole text.
    qsizetype recountedCount() const;

Q_SIGNALS:
    // After every change of the text, once the count is current.
    void countUpdated();
    void focusEntered();

protected:
    void focusInEvent(QFocusEvent* event) override;
    // Every character is tested against the byte limit before it goes in.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The beep of a refused character, and its reason for screen readers.
    void refuse();
    // Keeps the count per paragraph, so a change recounts only the paragraphs it touched; a
    // paragraph that goes takes its count off the sums itself.
    void contentsChange(int position, int charsRemoved, int charsAdded);
    void recountAll();
    // Measured bytes of the selection, by the same line-break rule as the count.
    qsizetype selectionCount() const;
    // Measured bytes an input-method event takes away: the selection and its replacement range.
    qsizetype replacedCount(const QInputMethodEvent& event) const;
    qsizetype rangeCount(int from, int to) const;

    // Sums of every paragraph's own count: bytes without line breaks, and the line separators
    // (U+2028) inside paragraphs; the breaks between paragraphs follow from the paragraph count.
    BodyCountTally* tally_;
    int paragraphs_ = 1;
    BodyRules rules_;
    SpokenNotice* refusalNotice_;
};

// Converts between the editor's line breaks and CR LF.
QString editorToCrlf(QString raw);
QString crlfToEditor(QString crlf);
