// The body box.
#include "counter/body_edit.h"

#include "app/app_state.h"
#include "counter/byte_count.h"

BodyEdit::BodyEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setTabChangesFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_InputMethodEnabled, true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        recount();
        Q_EMIT Change();
    });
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
    crlf.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return crlf;
}

QString BodyEdit::text() const { return editorToCrlf(document()->toRawText()); }

void BodyEdit::setText(const QString& crlfText) { setPlainText(crlfToEditor(crlfText)); }

void BodyEdit::recount() const {
    countedLineBreaks_ = Module1::state().blnEnter;
    count_ = editorByteCount(document()->toRawText(), countedLineBreaks_);
}

qsizetype BodyEdit::measuredCount() const {
    if (countedLineBreaks_ != Module1::state().blnEnter) recount();
    return count_;
}

void BodyEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT GotFocus();
}
