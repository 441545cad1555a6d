// Accessible names for a window's controls, so screen readers can find and read them, and notices
// that screen readers speak.
#pragma once

#include <QTimer>
#include <QWidget>

namespace accessiblenames {

// Names every control under root that has no name yet: a button, check box or option by its
// caption, a frame by its title, a text box or list by the label whose buddy it is (without the
// colon that ends the label) and a picture by the program's name. A label with a text needs no
// name: screen readers read its text as it stands.
void nameControls(QWidget* root);

} // namespace accessiblenames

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
