// frmAbout, the About box: the icon, the program's title and version, a copyright and contacts.
#pragma once

#include "platform/form.h"

class QLabel;
class QPushButton;

class frmAbout : public Form {
    Q_OBJECT
public:
    frmAbout();

    QLabel* picIcon;
    QLabel* lblTitle;
    QLabel* lblVersion;
    QLabel* lblDescription;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* cmdOK;

    void cmdOK_Click();

protected:
    void Form_Load() override;
};
