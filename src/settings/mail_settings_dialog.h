// MailSettingsDialog, the mail settings: the SMTP server, the user's own address and name, and
// the login the server may ask for.
#pragma once

#include "platform/dialog.h"

class DirectInputLineEdit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class MailSettingsDialog : public Dialog {
    Q_OBJECT
public:
    explicit MailSettingsDialog(QWidget* placedOver = nullptr);

    void storeAndClose();
    void cancel();
    void enableLoginBoxes();

protected:
    void onLoad() override;

private:
    void checkStoreForNewLogin();

    QLabel* serverLabel;
    DirectInputLineEdit* serverBox;
    QLabel* serverNote;
    QLabel* addressLabel;
    DirectInputLineEdit* addressBox;
    QLabel* nameLabel;
    QLineEdit* nameBox;
    QLabel* nameNote;
    // The SMTP login, kept in the desktop's secret store rather than in the settings file.
    QCheckBox* loginCheck;
    QLabel* userLabel;
    DirectInputLineEdit* userBox;
    QLabel* passwordLabel;
    DirectInputLineEdit* passwordBox;
    QLabel* storeNote; // shown when no secret store answers
    QPushButton* okButton;
    QPushButton* cancelButton;

    bool loginTouched = false; // the user changed the login controls
    bool loginKnown = false;   // the kept login, or that there is none, is known
    bool storeHeard = false;   // whether a store answers is known or being asked
};
