// The mail settings dialog: layout, filling from AppState and storing on OK.
#include "settings/mail_settings_dialog.h"

#include "app/app_state.h"
#include "app/mail_login.h"
#include "platform/direct_input_line_edit.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/object_names.h"
#include "platform/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Edits the mail server, address and sender name together with an optional SMTP login. The first
// three are copied from the application state on load and written back on OK, while the login goes
// through maillogin, which answers by callback after the dialog has been filled. Three flags tie
// this together: they record whether the user has changed the login, whether the kept login is
// known, and whether the store's condition has been heard or asked for. OK reads the first two to
// decide between keeping, forgetting and leaving the login alone.
constexpr int clientWidth = 3600;
// Grown below the name's note to hold the login; the buttons stay at the bottom.
constexpr int clientHeight = 4665;
// Moves both buttons together. Keep it in step with clientHeight: 4200 + 375 = 4575 leaves 90
// units below them, and the store note above ends at 3840 + 180 = 4020.
constexpr int buttonTop = 4200;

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

MailSettingsDialog::MailSettingsDialog(QWidget* placedOver)
    : Dialog(placedOver) {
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
    // The captions hold no ampersand, so the buddies give no shortcut keys; they tie each label to
    // its box, which Qt uses to name the box for accessibility tools.
    serverLabel->setBuddy(serverBox);
    addressLabel->setBuddy(addressBox);
    nameLabel->setBuddy(nameBox);
    nameNote = makeNote(QStringLiteral("メールを送った相手の発信者の欄に表示されます。"),
                        twips::rect(360, 2280, 2775, 375), this);
    loginCheck = new QCheckBox(QStringLiteral("SMTP認証を使う"), this);
    loginCheck->setGeometry(twips::rect(120, 2760, 3375, 255));
    userLabel = makeAutoSizeLabel(QStringLiteral("ユーザー名"), 360, 3165, this);
    userBox = new DirectInputLineEdit(this);
    userBox->setGeometry(twips::rect(1320, 3120, 2175, 270));
    userLabel->setBuddy(userBox);
    passwordLabel = makeAutoSizeLabel(QStringLiteral("パスワード"), 360, 3525, this);
    passwordBox = new DirectInputLineEdit(this);
    passwordBox->setGeometry(twips::rect(1320, 3480, 2175, 270));
    passwordBox->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(passwordBox);
    storeNote = makeNote(QStringLiteral("鍵の保管庫がなく、今回だけ覚えます。"),
                         twips::rect(120, 3840, 3375, 180), this);
    // An explicitly hidden child stays hidden when the dialog is shown, so the note appears only
    // once a store callback calls show().
    storeNote->hide();

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(twips::rect(1440, buttonTop, 975, 375));
    okButton->setDefault(true);
    cancelButton = new QPushButton(QStringLiteral("キャンセル"), this);
    cancelButton->setGeometry(twips::rect(2520, buttonTop, 975, 375));
    setCancelButton(cancelButton);

    setTabOrder(serverBox, addressBox);
    setTabOrder(addressBox, nameBox);
    setTabOrder(nameBox, loginCheck);
    // Tab passes over disabled widgets, so with the login unchecked it goes from the check box
    // straight to OK.
    setTabOrder(loginCheck, userBox);
    setTabOrder(userBox, passwordBox);
    setTabOrder(passwordBox, okButton);
    setTabOrder(okButton, cancelButton);
    // The check box starts unchecked and toggled fires only on a change, so the boxes need this
    // first call to start out disabled.
    enableLoginBoxes();

    connect(loginCheck, &QCheckBox::toggled, this, &MailSettingsDialog::enableLoginBoxes);
    const auto touched = [this] { loginTouched = true; };
    // toggled also fires when code changes the check box, so the lookup callback must block
    // signals or it would count as a user's change. The text boxes use textEdited, which setText()
    // does not emit.
    connect(loginCheck, &QCheckBox::toggled, this, touched);
    // clicked, unlike toggled, is not emitted by setChecked(), so filling in a kept login does not
    // start a store check. It comes after toggled, when isChecked() already gives the new state.
    connect(loginCheck, &QCheckBox::clicked, this, &MailSettingsDialog::checkStoreForNewLogin);
    connect(userBox, &QLineEdit::textEdited, this, touched);
    connect(passwordBox, &QLineEdit::textEdited, this, touched);
    connect(okButton, &QPushButton::clicked, this, &MailSettingsDialog::storeAndClose);
    connect(cancelButton, &QPushButton::clicked, this, &MailSettingsDialog::cancel);

    // The list reads the member pointers, so it must come after every widget in it has been
    // created.
    nameObjects({
        {serverLabel, "serverLabel"},
        {serverBox, "serverBox"},
        {serverNote, "serverNote"},
        {addressLabel, "addressLabel"},
        {addressBox, "addressBox"},
        {nameLabel, "nameLabel"},
        {nameBox, "nameBox"},
        {nameNote, "nameNote"},
        {loginCheck, "loginCheck"},
        {userLabel, "userLabel"},
        {userBox, "userBox"},
        {passwordLabel, "passwordLabel"},
        {passwordBox, "passwordBox"},
        {storeNote, "storeNote"},
        {okButton, "okButton"},
        {cancelButton, "cancelButton"},
    });
}

// The flags are reset before the lookup starts, so that its answer cannot be overwritten by the
// reset. The lookup uses the stored server and address, not what the user may type into the boxes
// meanwhile.
void MailSettingsDialog::onLoad() {
    if (placedOver()) centreOver(*placedOver(), true);
    const AppState& s = appState();
    serverBox->setText(s.smtpServer);
    addressBox->setText(s.mailAddress);
    nameBox->setText(s.senderName);
    // The login is known later; until then, and unless the user changes them first, the login
    // controls show nothing and OK leaves the kept login alone.
    loginTouched = false;
    loginKnown = false;
    storeHeard = false;
    storeNote->hide();
    maillogin::findLater(s.smtpServer, s.mailAddress, this, [this](const maillogin::Found& f) {
        // A login the store did not give stays unknown: OK must not forget it.
        loginKnown = !f.storeFailed;
        if (f.storeFailed || f.thisRunOnly) storeNote->show();
        // Only bad news counts as heard here, and the note is then already showing. An earlier
        // true is kept, since a click may have started a check before this answer came.
        storeHeard = storeHeard || f.storeFailed || f.thisRunOnly;
        // The user's input wins over a late answer, but loginKnown and the note have been updated
        // by then.
        if (loginTouched) return;
        // Without the blockers, setChecked() would set loginTouched. They also hold back
        // enableLoginBoxes(), which is why it is called directly below.
        const QSignalBlocker blockCheck(loginCheck), blockUser(userBox), blockPassword(passwordBox);
        loginCheck->setChecked(f.login.has_value());
        userBox->setText(f.login ? f.login->user : QString());
        passwordBox->setText(f.login ? f.login->password : QString());
        enableLoginBoxes();
    });
}

// Asks at most once per load, because storeHeard is set before the answer arrives: unchecking and
// checking again does not repeat the question. It asks about the server and address now in the
// boxes, which may not be stored yet.
void MailSettingsDialog::checkStoreForNewLogin() {
    // Opening the dialog asks no store unless a login was kept; the user asks for a login now, so
    // the store may be asked (and show its unlock dialog) whether one will keep it.
    if (!loginCheck->isChecked() || storeHeard) return;
    storeHeard = true;
    maillogin::checkStoreLater(serverBox->text(), addressBox->text(), this, [this](bool answers) {
        if (!answers) storeNote->show();
    });
}

void MailSettingsDialog::enableLoginBoxes() {
    // The casts give the list one element type; a range-for cannot deduce it from a mix of label
    // and edit pointers.
    for (QWidget* w : {static_cast<QWidget*>(userLabel), static_cast<QWidget*>(userBox),
                       static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(passwordBox)})
        w->setEnabled(loginCheck->isChecked());
}

// The server and address are stored first because the login is kept or forgotten under their new
// values. A checked box with an empty user name counts as no login. For example, if the store
// failed and the user touched nothing, the box is unchecked and both flags are false, so neither
// keep() nor forget() runs. An empty password does not prevent keeping.
void MailSettingsDialog::storeAndClose() {
    AppState& s = appState();
    s.smtpServer = serverBox->text();
    s.mailAddress = addressBox->text();
    s.senderName = nameBox->text();
    if (loginCheck->isChecked() && !userBox->text().isEmpty()) {
        maillogin::keep(s.smtpServer, s.mailAddress, {userBox->text(), passwordBox->text()});
    } else if (loginTouched || loginKnown) {
        maillogin::forget(s.smtpServer, s.mailAddress);
    }
    // Must come after keep(), which takes its password from this box.
    passwordBox->clear();
    unload();
}

void MailSettingsDialog::cancel() {
    unload();
}
