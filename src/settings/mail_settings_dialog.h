// MailSettingsDialog, the mail settings: the SMTP server, the user's own address and name.
#pragma once

#include "platform/form.h"

class DirectInputLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class MailSettingsDialog : public Form {
    Q_OBJECT
public:
    MailSettingsDialog();

    QLabel* serverLabel;
    DirectInputLineEdit* serverBox;
    QLabel* serverNote;
    QLabel* addressLabel;
    DirectInputLineEdit* addressBox;
    QLabel* nameLabel;
    QLineEdit* nameBox;
    QLabel* nameNote;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void storeAndClose();
    void cancel();

protected:
    void onLoad() override;
};
