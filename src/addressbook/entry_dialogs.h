// AddEntryDialog and EditEntryDialog, the dialogs that add an entry to the address book and edit
// the selected one.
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
    QLabel* nameLabel;
    QLineEdit* nameBox;
    QLabel* addressLabel;
    DirectInputLineEdit* addressBox;
    QLabel* omittedNameNote;
    QPushButton* okButton;
    QPushButton* cancelButton;

    void storeAndClose();
    void cancel();

protected:
    explicit EntryDialog(const QString& caption);
    void onLoad() override;
    // Stores the checked name and address in the address book's list.
    virtual void store(const QString& name, const QString& address) = 0;
};

class AddEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    AddEntryDialog();

protected:
    void store(const QString& name, const QString& address) override;
};

class EditEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    EditEntryDialog();

protected:
    void onLoad() override;
    void store(const QString& name, const QString& address) override;
};
