// The add and edit dialogs of the address book.
#include "addressbook/entry_dialogs.h"

#include "addressbook/address_book_file.h"
#include "platform/buttons.h"
#include "platform/direct_input_line_edit.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/twips.h"
#include "platform/ui_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Position and size are in twips, like the other measures of the dialog; only the place differs
// between the two buttons.
QPushButton* entryButton(const char* name, const QString& caption, int left, int top,
                         QWidget* parent) {
    QPushButton* button = makeButton(caption, twips::rect(left, top, 1095, 375), parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

} // namespace

// Both texts are checked before a message is chosen, and a quote or line break in either one
// outranks a character that cannot be encoded. A name with an unencodable character beside an
// address with a quote therefore gives the quote message first; the other appears on the next OK.
std::optional<QString> entryTextRefusal(const QString& name, const QString& address) {
    using addressbook::TextFault;
    const TextFault nameFault = addressbook::textFault(name);
    const TextFault addressFault = addressbook::textFault(address);
    if (nameFault == TextFault::QuoteOrLineBreak || addressFault == TextFault::QuoteOrLineBreak)
        return QStringLiteral(
            "名前とメールアドレスには、ダブルクォーテーション(\")と改行は使えません。");
    if (nameFault == TextFault::NotEncodable || addressFault == TextFault::NotEncodable)
        return QStringLiteral(
            "名前かメールアドレスに、アドレス帳に保存できない文字が含まれています。");
    return std::nullopt;
}

EntryDialog::EntryDialog(const QString& caption, QWidget* placedOver)
    : Dialog(placedOver) {
    makeFixedDialog(caption, 3345, 1905);

    nameLabel = makeAutoSizeLabel(QStringLiteral("名前："), 240, 240, this);
    nameLabel->setObjectName(QStringLiteral("nameLabel"));
    nameBox = new QLineEdit(this);
    nameBox->setObjectName(QStringLiteral("nameBox"));
    nameBox->setGeometry(twips::rect(1080, 240, 2055, 270));
    addressLabel = makeAutoSizeLabel(QStringLiteral("アドレス："), 240, 600, this);
    addressLabel->setObjectName(QStringLiteral("addressLabel"));
    addressBox = new DirectInputLineEdit(this);
    addressBox->setObjectName(QStringLiteral("addressBox"));
    addressBox->setGeometry(twips::rect(1080, 600, 2055, 270));
    nameLabel->setBuddy(nameBox);
    addressLabel->setBuddy(addressBox);
    omittedNameNote = new QLabel(
        QStringLiteral("名前の入力を省略した場合、名前のところにはアドレスが登録されます。"), this);
    omittedNameNote->setObjectName(QStringLiteral("omittedNameNote"));
    omittedNameNote->setFont(fonts::japanese(8.25));
    omittedNameNote->setWordWrap(true);
    omittedNameNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    omittedNameNote->setAttribute(Qt::WA_TranslucentBackground);
    omittedNameNote->setGeometry(twips::rect(405, 960, 2535, 375));
    // The two buttons sit centred: 465 twips are free on the left, and 3345 - (1785 + 1095) = 465
    // on the right.
    okButton = entryButton("okButton", QStringLiteral("OK"), 465, 1440, this);
    okButton->setDefault(true);
    cancelButton = entryButton("cancelButton", QStringLiteral("キャンセル"), 1785, 1440, this);
    setCancelButton(cancelButton);

    setTabOrder(nameBox, addressBox);
    setTabOrder(addressBox, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &EntryDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &EntryDialog::cancel);
}

// Without a window to be placed over, the position is left alone.
void EntryDialog::onLoad() {
    if (placedOver()) centreOver(*placedOver(), true);
}

// Each refusal returns before the signal and the unload, so the dialog stays open with the typed
// text still in its boxes.
void EntryDialog::storeAndClose() {
    if (addressBox->text().isEmpty()) {
        ui::errorBox(QStringLiteral("メールアドレスが入力されていません。"));
        return;
    }
    // Only what the file keeps exactly is stored, so every entry reads back as it was typed.
    if (const auto refusal = entryTextRefusal(nameBox->text(), addressBox->text())) {
        ui::errorBox(*refusal);
        return;
    }
    if (nameBox->text().isEmpty()) nameBox->setText(addressBox->text());
    // Emitted before unloading, so the book window's slot has stored the entry by the time the
    // dialog closes.
    Q_EMIT entryGiven(nameBox->text(), addressBox->text());
    unload();
}

// No entryGiven is emitted here, so the book keeps its entries as they were.
void EntryDialog::cancel() {
    unload();
}

// The boxes exist from the constructor on, so the book window can fill them before it shows the
// dialog.
void EntryDialog::setEntry(const QString& name, const QString& address) {
    nameBox->setText(name);
    addressBox->setText(address);
}

AddEntryDialog::AddEntryDialog(QWidget* placedOver)
    : EntryDialog(QStringLiteral("Korinto - アドレスの追加"), placedOver) {
    setObjectName(QStringLiteral("AddEntryDialog"));
}

// The dialog doesn't know which row it edits: the book window looks up its selection again when
// entryGiven arrives, so the selection must last until then.
EditEntryDialog::EditEntryDialog(QWidget* placedOver)
    : EntryDialog(QStringLiteral("Korinto - アドレスの編集"), placedOver) {
    setObjectName(QStringLiteral("EditEntryDialog"));
}
