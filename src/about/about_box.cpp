// The About box's layout and its two handlers.
#include "about/about_box.h"

#include "app/app_state.h"
#include "platform/design_colours.h"
#include "platform/fonts.h"
#include "platform/icon.h"
#include "platform/labels.h"
#include "platform/object_names.h"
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

AboutBox::AboutBox() {
    setObjectName(QStringLiteral("AboutBox"));
    // A fixed dialog frame with a caption and nothing else: no control box, no size buttons.
    makeFixedDialog(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), clientWidth, clientHeight, false);
    // The box's black and blue texts stand on the light face they were chosen for, so they stay
    // readable under a dark palette too; its other texts follow in black.
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, designcolours::face());
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
        setPalette(palette);
    }

    iconPicture = new QLabel(this);
    iconPicture->setPixmap(appicon::pixmap(32, iconPicture->devicePixelRatioF()));
    iconPicture->setAutoFillBackground(true);
    {
        QPalette palette = iconPicture->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 192));
        iconPicture->setPalette(palette);
    }
    // A picture box sizes itself to its picture, inside its border.
    iconPicture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    iconPicture->setLineWidth(2);
    iconPicture->move(twips::toPixels(240), twips::toPixels(240));
    iconPicture->adjustSize();

    titleLabel = makeAutoSizeLabel(QString(), 1320, 240, this);
    titleLabel->setFont(fonts::japanese(12, true));
    setTextColour(titleLabel, QColor(0, 0, 255));
    versionLabel = makeAutoSizeLabel(QString(), 2280, 240, this);
    versionLabel->setFont(fonts::japanese(12));
    copyrightLabel =
        makeAutoSizeLabel(QStringLiteral("(C) 2026 Korinto 開発チーム"), 960, 600, this);
    setTextColour(copyrightLabel, QColor(0, 0, 0));
    emailLabel = makeAutoSizeLabel(QStringLiteral("E-Mail: korinto@example.jp"), 120, 960, this);
    urlLabel =
        makeAutoSizeLabel(QStringLiteral("URL: https://korinto.example.jp/"), 120, 1200, this);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setGeometry(twips::rect(1177, 1560, 1380, 345));
    okButton->setDefault(true);
    setCancelButton(okButton);

    connect(okButton, &QPushButton::clicked, this, &AboutBox::dismiss);

    nameObjects({
        {iconPicture, "iconPicture"},
        {titleLabel, "titleLabel"},
        {versionLabel, "versionLabel"},
        {copyrightLabel, "copyrightLabel"},
        {emailLabel, "emailLabel"},
        {urlLabel, "urlLabel"},
        {okButton, "okButton"},
    });
}

void AboutBox::onLoad() {
    titleLabel->setText(QString::fromLatin1(programTitle));
    titleLabel->adjustSize();
    versionLabel->setText(QStringLiteral("Ver %1.%2").arg(versionMajor).arg(versionMinor));
    versionLabel->adjustSize();
    centreOnScreen();
    okButton->setFocus();
}

void AboutBox::dismiss() {
    unload();
}
