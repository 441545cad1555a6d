// Accessible names for a window's controls, so screen readers can find and read them.
#pragma once

class QWidget;

namespace accessiblenames {

// Names every control under root that has no name yet: a button, check box or option by its
// caption, a frame by its title, a text box or list by the label whose buddy it is (without the
// colon that ends the label) and a picture by the program's name. A label with a text needs no
// name: screen readers read its text as it stands.
void nameControls(QWidget* root);

} // namespace accessiblenames
