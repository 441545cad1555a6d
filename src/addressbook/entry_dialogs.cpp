// The add and edit dialogs of the address book.
#include "addressbook/entry_dialogs.h"

#include "addressbook/address_book_file.h"
#include "addressbook/address_book_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/twips.h"
#include "platform/ui_services.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString errorTitle = QStringLiteral("Korinto - エラー");

QPushButton* makeButton(const QString& caption, int left, int top, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setGeometry(twips::rect(left, top, 1095, 375));
    button->setAutoDefault(false);
    return button;
}

} // namespace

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

EntryDialog::EntryDialog(const QString& caption) {
    makeFixedDialog(caption, 3345, 1905);

    Label1 = makeAutoSizeLabel(QStringLiteral("名前："), 240, 240, this);
    Text1 = new QLineEdit(this);
    Text1->setGeometry(twips::rect(1080, 240, 2055, 270));
    Label2 = makeAutoSizeLabel(QStringLiteral("アドレス："), 240, 600, this);
    Text2 = new DirectInputLineEdit(this);
    Text2->setGeometry(twips::rect(1080, 600, 2055, 270));
    Label3 = new QLabel(
        QStringLiteral("名前の入力を省略した場合、名前のところにはアドレスが登録されます。"), this);
    Label3->setFont(fonts::japanese(8.25));
    Label3->setWordWrap(true);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setAttribute(Qt::WA_TranslucentBackground);
    Label3->setGeometry(twips::rect(405, 960, 2535, 375));
    Command1 = makeButton(QStringLiteral("OK"), 465, 1440, this);
    Command1->setDefault(true);
    Command2 = makeButton(QStringLiteral("キャンセル"), 1785, 1440, this);

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Command1);
    setTabOrder(Command1, Command2);


    connect(Command1, &QPushButton::clicked, this, &EntryDialog::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &EntryDialog::Command2_Click);
}

void EntryDialog::Form_Load() {
    if (const Form5* book = Form::loaded<Form5>()) centreOver(*book, true);
}

void EntryDialog::Command1_Click() {
    if (Text2->text().isEmpty()) {
        ui::messageBox(QStringLiteral("メールアドレスが入力されていません。"), errorTitle);
        return;
    }
    // Only what the file keeps exactly is stored, so every entry reads back as it was typed.
    if (const auto refusal = entryTextRefusal(Text1->text(), Text2->text())) {
        ui::messageBox(*refusal, errorTitle);
        return;
    }
    if (Text1->text().isEmpty()) Text1->setText(Text2->text());
    store(Text1->text(), Text2->text());
    unload();
}

void EntryDialog::Command2_Click() {
    unload();
}

Form6::Form6()
    : EntryDialog(QStringLiteral("Korinto - アドレスの追加")) {
    setObjectName(QStringLiteral("Form6"));
}

void Form6::store(const QString& name, const QString& address) {
    if (Form5* book = Form::loaded<Form5>()) book->appendEntry({name, address});
}

Form7::Form7()
    : EntryDialog(QStringLiteral("Korinto - アドレスの編集")) {
    setObjectName(QStringLiteral("Form7"));
}

void Form7::Form_Load() {
    EntryDialog::Form_Load();
    const Form5* book = Form::loaded<Form5>();
    if (const QTreeWidgetItem* item = book ? book->selectedEntry() : nullptr) {
        Text1->setText(item->text(0));
        Text2->setText(item->text(1));
    }
}

void Form7::store(const QString& name, const QString& address) {
    Form5* book = Form::loaded<Form5>();
    if (QTreeWidgetItem* item = book ? book->selectedEntry() : nullptr) {
        item->setText(0, name);
        item->setText(1, address);
    }
}
