// AddEntryDialog and EditEntryDialog, the dialogs that add an entry to the address book and edit
// the selected one.
#pragma once

#include "platform/dialog.h"

#include <QPointer>

#include <optional>

class DirectInputLineEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The message that refuses a name or an address the file could not keep as typed, if any.
std::optional<QString> entryTextRefusal(const QString& name, const QString& address);

// The layout and the OK rules both dialogs share; they differ in caption and in what they start
// with. Each is centred over the window that opens it.
class EntryDialog : public Dialog {
    Q_OBJECT
public:
    void storeAndClose();
    void cancel();

Q_SIGNALS:
    // OK took a name and an address the book can keep; the dialog closes right after.
    void entryGiven(const QString& name, const QString& address);

protected:
    EntryDialog(const QString& caption, QWidget* placedOver);
    void onLoad() override;
    // The entry the boxes start with.
    void setEntry(const QString& name, const QString& address);

private:
    QLabel* nameLabel;
    QLineEdit* nameBox;
    QLabel* addressLabel;
    DirectInputLineEdit* addressBox;
    QLabel* omittedNameNote;
    QPushButton* okButton;
    QPushButton* cancelButton;
};

class AddEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    explicit AddEntryDialog(QWidget* placedOver = nullptr);
};

class EditEntryDialog : public EntryDialog {
    Q_OBJECT
public:
    explicit EditEntryDialog(QWidget* placedOver = nullptr);
    using EntryDialog::setEntry;
};
