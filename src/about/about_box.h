// AboutBox, the About box: the icon, the program's title and version, a copyright and contacts.
#pragma once

#include "platform/dialog.h"

class QLabel;
class QPushButton;

class AboutBox : public Dialog {
    Q_OBJECT
public:
    AboutBox();

    void dismiss();

protected:
    void onLoad() override;

private:
    QLabel* iconPicture;
    QLabel* titleLabel;
    QLabel* versionLabel;
    QLabel* copyrightLabel;
    QLabel* emailLabel;
    QLabel* urlLabel;
    QPushButton* okButton;
};
