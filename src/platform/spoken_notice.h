// SpokenNotice: a notice that screen readers speak, with nothing shown on the screen.
#pragma once

#include <QTimer>
#include <QWidget>

// A notice that screen readers speak at once, whatever has the focus, while nothing changes on the
// screen: a notification that takes no room and shows for a moment. A notice given again while it
// still shows is not spoken again, so a held key does not repeat it.
class SpokenNotice : public QWidget {
    Q_OBJECT
public:
    SpokenNotice(const QString& text, QWidget* parent);

    // Speaks the text, unless it was given less than two seconds ago; the quiet time starts
    // again from this call.
    void give();

private:
    QTimer quiet_;
};
