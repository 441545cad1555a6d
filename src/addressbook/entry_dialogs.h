// Form6 and Form7, the dialogs that add an entry to the address book and edit the selected one.
#pragma once

#include "platform/form.h"

#include <optional>

class DirectInputLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The message that refuses a name or an address the file could not keep as typed, if any.
std::optional<QString> entryTextRefusal(const QString& name, const QString& address);

// The layout and the OK rules both dialogs share; they differ in caption, start and target.
class EntryDialog : public Form {
    Q_OBJECT
public:
    QLabel* Label1;
    QLineEdit* Text1;
    QLabel* Label2;
    DirectInputLineEdit* Text2;
    QLabel* Label3;
    QPushButton* Command1;
    QPushButton* Command2;

    void Command1_Click();
    void Command2_Click();

protected:
    explicit EntryDialog(const QString& caption);
    void Form_Load() override;
    // Stores the checked name and address in the address book's list.
    virtual void store(const QString& name, const QString& address) = 0;
};

class Form6 : public EntryDialog {
    Q_OBJECT
public:
    Form6();

protected:
    void store(const QString& name, const QString& address) override;
};

class Form7 : public EntryDialog {
    Q_OBJECT
public:
    Form7();

protected:
    void Form_Load() override;
    void store(const QString& name, const QString& address) override;
};
