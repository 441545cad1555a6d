// Form3, the mail settings: the SMTP server, the user's own address and name.
#pragma once

#include "platform/form.h"

class DirectInputLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class Form3 : public Form {
    Q_OBJECT
public:
    Form3();

    QLabel* Label1;
    DirectInputLineEdit* Text1;
    QLabel* Label4;
    QLabel* Label2;
    DirectInputLineEdit* Text2;
    QLabel* Label3;
    QLineEdit* Text3;
    QLabel* Label5;
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

protected:
    void Form_Load() override;
};
