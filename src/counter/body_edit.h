// The body box: a multi-line editor that keeps its own measured byte count.
#pragma once

#include <QPlainTextEdit>

class BodyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit BodyEdit(QWidget* parent = nullptr);

    // The text with CR LF line breaks, as the rest of the program holds it.
    QString text() const;
    void setText(const QString& crlfText);

    // The measured byte count of the current text under the current line-break setting. Kept
    // from the last change, so reading it costs nothing.
    qsizetype measuredCount() const;

Q_SIGNALS:
    // After every change of the text, once the count is current.
    void Change();
    void GotFocus();

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void recount() const;

    mutable qsizetype count_ = 0;
    mutable bool countedLineBreaks_ = false;
};

// Converts between the editor's line breaks and CR LF.
QString editorToCrlf(QString raw);
QString crlfToEditor(QString crlf);
