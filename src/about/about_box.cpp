// The About box's layout and its two handlers.
#include "about/about_box.h"

#include "app/app_state.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/twips.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int clientWidth = 3735;
constexpr int clientHeight = 1995;

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

frmAbout::frmAbout() {
    setObjectName(QStringLiteral("frmAbout"));
    // A fixed dialog frame with a caption and nothing else: no control box, no size buttons.
    makeFixedDialog(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), clientWidth, clientHeight, false);

    picIcon = new QLabel(this);
    picIcon->setPixmap(appicon::pixmap(32));
    picIcon->setAutoFillBackground(true);
    {
        QPalette palette = picIcon->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        picIcon->setPalette(palette);
    }
    // A picture box sizes itself to its picture, inside its border.
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    picIcon->move(twips::toPixels(240), twips::toPixels(240));
    picIcon->adjustSize();

    lblTitle = makeAutoSizeLabel(QString(), 1320, 240, this);
    lblTitle->setFont(fonts::japanese(12, true));
    setTextColour(lblTitle, QColor(0, 0, 255));
    lblVersion = makeAutoSizeLabel(QString(), 2280, 240, this);
    lblVersion->setFont(fonts::japanese(12));
    lblDescription = makeAutoSizeLabel(QStringLiteral("(C) 2026 Korinto 開発チーム"), 960, 600, this);
    setTextColour(lblDescription, QColor(0, 0, 0));
    Label1 = makeAutoSizeLabel(QStringLiteral("E-Mail: korinto@example.jp"), 120, 960, this);
    Label2 = makeAutoSizeLabel(QStringLiteral("URL: https://korinto.example.jp/"), 120, 1200, this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setGeometry(twips::rect(1177, 1560, 1380, 345));
    cmdOK->setDefault(true);
    setCancelButton(cmdOK);

    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
}

void frmAbout::Form_Load() {
    lblTitle->setText(QString::fromLatin1(Module1::programTitle));
    lblTitle->adjustSize();
    lblVersion->setText(
        QStringLiteral("Ver %1.%2").arg(Module1::versionMajor).arg(Module1::versionMinor));
    lblVersion->adjustSize();
    centreOnScreen();
    cmdOK->setFocus();
}

void frmAbout::cmdOK_Click() {
    unload();
}
