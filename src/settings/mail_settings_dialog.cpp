// The mail settings dialog: layout, filling from AppState and storing on OK.
#include "settings/mail_settings_dialog.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "platform/direct_input_line_edit.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int clientWidth = 3600;
constexpr int clientHeight = 3225;

// A label of fixed size whose text wraps.
QLabel* makeNote(const QString& caption, QRect geometry, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

MailSettingsDialog::MailSettingsDialog() {
    setObjectName(QStringLiteral("MailSettingsDialog"));
    makeFixedDialog(QStringLiteral("Korinto - メールの設定"), clientWidth, clientHeight);

    serverLabel = makeAutoSizeLabel(QStringLiteral("SMTPサーバ："), 120, 120, this);
    serverBox = new DirectInputLineEdit(this);
    serverBox->setGeometry(twips::rect(1320, 120, 2175, 270));
    serverNote =
        makeNote(QStringLiteral("あなたの加入しているプロバイダから指定されたものです。"
                                "メールアドレスの@の後ろの部分と同じであることが多いです。"),
                 twips::rect(240, 480, 3255, 615), this);
    addressLabel = makeAutoSizeLabel(QStringLiteral("あなたのメールアドレス："), 120, 1200, this);
    addressBox = new DirectInputLineEdit(this);
    addressBox->setGeometry(twips::rect(960, 1440, 2535, 270));
    nameLabel = makeAutoSizeLabel(QStringLiteral("あなたの名前："), 120, 1920, this);
    nameBox = new QLineEdit(this);
    nameBox->setGeometry(twips::rect(1320, 1920, 2175, 270));
    nameNote = makeNote(QStringLiteral("メールを送った相手の発信者の欄に表示されます。"),
                        twips::rect(360, 2280, 2775, 375), this);
    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(twips::rect(1440, 2760, 975, 375));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    cancelButton->setGeometry(twips::rect(2520, 2760, 975, 375));

    setTabOrder(serverBox, addressBox);
    setTabOrder(addressBox, nameBox);
    setTabOrder(nameBox, okButton);
    setTabOrder(okButton, cancelButton);

    connect(okButton, &QPushButton::clicked, this, &MailSettingsDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &MailSettingsDialog::cancel);
}

void MailSettingsDialog::onLoad() {
    if (const MainWindow* main = Form::loaded<MainWindow>()) centreOver(*main, true);
    const AppState& s = appState();
    serverBox->setText(s.smtpServer);
    addressBox->setText(s.mailAddress);
    nameBox->setText(s.senderName);
}

void MailSettingsDialog::storeAndClose() {
    AppState& s = appState();
    s.smtpServer = serverBox->text();
    s.mailAddress = addressBox->text();
    s.senderName = nameBox->text();
    unload();
}

void MailSettingsDialog::cancel() {
    unload();
}
