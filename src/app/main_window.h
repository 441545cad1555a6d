// MainWindow, the main window: recipient, subject, body, the byte counter, four buttons and the
// menu.
#pragma once

#include "app/outgoing_mail.h"
#include "app/settings_file.h"
#include "platform/form.h"

#include <QMargins>
#include <QSize>
#include <optional>

class BodyEdit;
class DirectInputLineEdit;
class EtchedLine;
class FigureBox;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

class MainWindow : public Form {
    Q_OBJECT
public:
    MainWindow();

    QWidget* client;
    QLabel* recipientLabel;
    DirectInputLineEdit* recipientBox;
    QPushButton* sendButton;
    QLabel* subjectLabel;
    QLineEdit* subjectBox;
    EtchedLine* topShadowLine;
    EtchedLine* topHighlightLine;
    EtchedLine* middleShadowLine;
    EtchedLine* middleHighlightLine;
    QLabel* byteCounterCaption;
    FigureBox* byteCounter;
    QPushButton* copyButton;
    QPushButton* clearButton;
    QPushButton* exitButton;
    BodyEdit* bodyBox;

    QMenuBar* menuBar;
    QMenu* mainMenu;
    QAction* environmentAction;
    QAction* mailSettingsAction;
    QAction* addressBookAction;
    QAction* logAction;
    QAction* exitAction;
    QMenu* helpMenu;
    QAction* helpAction;
    QAction* aboutAction;

    // Sets the caption from the chosen limit.
    void applyCaption();

    // What other windows tell the main window, connected by whoever opens them.
    void setRecipient(const QString& address);
    void showLogAvailable();

    // Whether the start-up that waits for the first frame is done: the address book loaded and
    // any unreadable file named.
    bool isStartUpFinished() const { return startUpFinished_; }

    // The minimum outer size, in twips.
    static constexpr int minWidthTwips = 6390;
    static constexpr int minHeightTwips = 2360;

    // Asks for the mail in the boxes to be sent: whoever connects sendRequested checks it and
    // sends it.
    void requestSend();
    void copyBody();
    void clearBody();
    void exitProgram();
    void pickRecipient();
    void updateByteCount();
    void restoreBodyColour();
    void openEnvironmentSettings();
    void openMailSettings();
    void openAddressBook();
    void showLog();
    void showHelp();
    void showAbout();
    // F10: the menu bar's first menu opens.
    void openFirstMenu();

Q_SIGNALS:
    void sendRequested(OutgoingMail mail);

protected:
    void onLoad() override;
    void onUnload() override;
    void onResize() override;
    void onFramed() override;
    bool event(QEvent* event) override;

private:
    void finishStartUp();
    void buildControls();
    void buildMenu();
    void updateMinimumSize();
    // The least client size that keeps the design's minimum outer size inside the given frame.
    static QSize minimumClientSize(const QSize& frameExtra);
    void readSettings();
    void writeSettings();
    // Where the window stands, or would stand, in its normal state: outer, in twips.
    settingsfile::Placement normalPlacement() const;
    // Runs whenever the window may have been framed, moved or resized in its normal state.
    void settleNormalFrame();

    bool startUpFinished_ = false;
    // The stored outer size, in twips, until the frame is known and the client can be sized.
    std::optional<QSize> outerSizeDue_;
    // The stored normal placement of a window opened minimised or maximised, until it has been
    // seen in its normal state.
    std::optional<settingsfile::Placement> unseenPlacement_;
    // The frame around the window in its normal state, in pixels.
    QMargins normalMargins_;
    // The settings file's lines that are not valid code page 932, written back as they were.
    QHash<QString, QByteArray> settingsBytes_;
};
