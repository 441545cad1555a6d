// A single-line box in which the input method stays off: addresses and numbers are typed directly.
#pragma once

#include <QLineEdit>

class DirectInputLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DirectInputLineEdit(QWidget* parent = nullptr);

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

Q_SIGNALS:
    // A mouse click in the box (reaching it with Tab is no click).
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    // An input method that ignores ImEnabled may still send a commit (ibus re-commits its last
    // preedit into whichever box takes the focus); such text never lands here.
    void inputMethodEvent(QInputMethodEvent* event) override;
};
