// The mail settings dialog: layout, filling from AppState and storing on OK.
#include "settings/mail_dialog.h"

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

// Builds a fixed-size dialog for three mail settings and moves them between its text boxes and the
// shared application state. Loading copies the state into the boxes. Edits stay in the boxes until
// OK copies all three back, so cancelling needs no undo. Both buttons end by unloading the form.
constexpr int clientWidth = 3600;
constexpr int clientHeight = 3225;

// A label of fixed size whose text wraps.
QLabel* makeNote(const QString& caption, QRect geometry, QWidget* parent) {
    // The parent owns the label and deletes it. Wrapped text does not enlarge the fixed rectangle,
    // so a longer caption needs a taller one.
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

Form3::Form3() {
    setObjectName(QStringLiteral("Form3"));
    makeFixedDialog(QStringLiteral("Korinto - メールの設定"), clientWidth, clientHeight);

    Label1 = makeAutoSizeLabel(QStringLiteral("SMTPサーバ："), 120, 120, this);
    Text1 = new DirectInputLineEdit(this);
    Text1->setGeometry(twips::rect(1320, 120, 2175, 270));
    Label4 = makeNote(QStringLiteral("あなたの加入しているプロバイダから指定されたものです。"
                                     "メールアドレスの@の後ろの部分と同じであることが多いです。"),
                      twips::rect(240, 480, 3255, 615), this);
    Label2 = makeAutoSizeLabel(QStringLiteral("あなたのメールアドレス："), 120, 1200, this);
    Text2 = new DirectInputLineEdit(this);
    Text2->setGeometry(twips::rect(960, 1440, 2535, 270));
    Label3 = makeAutoSizeLabel(QStringLiteral("あなたの名前："), 120, 1920, this);
    Text3 = new QLineEdit(this);
    Text3->setGeometry(twips::rect(1320, 1920, 2175, 270));
    Label5 = makeNote(QStringLiteral("メールを送った相手の発信者の欄に表示されます。"),
                      twips::rect(360, 2280, 2775, 375), this);
    Command1 = new QPushButton(QStringLiteral("OK"), this);
    // The design leaves 90 units below the buttons: 2760 + 375 = 3135 of the client height 3225.
    Command1->setGeometry(twips::rect(1440, 2760, 975, 375));
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("キャンセル"), this);
    Command2->setGeometry(twips::rect(2520, 2760, 975, 375));

    setTabOrder(Text1, Text2);
    setTabOrder(Text2, Text3);
    setTabOrder(Text3, Command1);
    setTabOrder(Command1, Command2);

    connect(Command1, &QPushButton::clicked, this, &Form3::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form3::Command2_Click);
}

void Form3::Form_Load() {
    // With no main form loaded, the centring is skipped and the boxes are still filled.
    if (const Form1* main = Form::loaded<Form1>()) centreOver(*main, true);
    const AppState& s = Module1::state();
    Text1->setText(s.strSmtpServer);
    Text2->setText(s.strMailAddress);
    Text3->setText(s.strName);
}

void Form3::Command1_Click() {
    AppState& s = Module1::state();
    // The texts are stored as typed, with no trimming or check, so an empty box stores an empty
    // string.
    s.strSmtpServer = Text1->text();
    s.strMailAddress = Text2->text();
    s.strName = Text3->text();
    unload();
}

void Form3::Command2_Click() {
    unload();
}
