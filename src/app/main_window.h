// Form1, the main window: recipient, subject, body, the byte counter, four buttons and the menu.
#pragma once

#include "app/settings_file.h"
#include "platform/form.h"

#include <QMargins>
#include <QSize>
#include <optional>

class BodyEdit;
class DirectInputLineEdit;
class EtchedLine;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

class Form1 : public Form {
    Q_OBJECT
public:
    Form1();

    QWidget* client;
    QLabel* Label3;
    DirectInputLineEdit* Text3;
    QPushButton* Command1;
    QLabel* Label4;
    QLineEdit* Text2;
    EtchedLine* Line1;
    EtchedLine* Line2;
    EtchedLine* Line3;
    EtchedLine* Line4;
    QLabel* Label2;
    QLabel* Label1;
    QPushButton* Command6;
    QPushButton* Command2;
    QPushButton* Command3;
    BodyEdit* Text1;

    QMenuBar* menuBar;
    QMenu* mnuMenu;
    QAction* mnuSetting;
    QAction* mnuSmtp;
    QAction* mnuAddressbook;
    QAction* mnuLog;
    QAction* mnuExit;
    QMenu* mnuHelpmenu;
    QAction* mnuHelp;
    QAction* mnuAbout;

    // Sets the caption from the chosen limit.
    void applyCaption();

    // The minimum outer size, in twips.
    static constexpr int minWidthTwips = 6390;
    static constexpr int minHeightTwips = 2360;

    void Command1_Click();
    void Command6_Click();
    void Command2_Click();
    void Command3_Click();
    void Text3_Click();
    void Text1_Change();
    void Text1_GotFocus();
    void mnuSetting_Click();
    void mnuSmtp_Click();
    void mnuAddressbook_Click();
    void mnuLog_Click();
    void mnuExit_Click();
    void mnuHelp_Click();
    void mnuAbout_Click();

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void Form_Resize() override;
    void Form_Framed() override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void updateMinimumSize();
    void readSettings();
    void writeSettings();
    // Where the window stands, or would stand, in its normal state: outer, in twips.
    settingsfile::Placement normalPlacement() const;
    // Runs whenever the window may have been framed, moved or resized in its normal state.
    void settleNormalFrame();

    // The stored outer size, in twips, until the frame is known and the client can be sized.
    std::optional<QSize> outerSizeDue_;
    // The stored normal placement of a window opened minimised or maximised, until it has been
    // seen in its normal state.
    std::optional<settingsfile::Placement> unseenPlacement_;
    // The frame around the window in its normal state, in pixels.
    QMargins normalMargins_;
};
