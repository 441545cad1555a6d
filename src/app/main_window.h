// MainWindow, the main window: recipient, subject, body, the byte counter, four buttons and the
// menu.
#pragma once

#include "app/outgoing_mail.h"
#include "app/settings_file.h"
#include "platform/outer_frame.h"

#include <QMainWindow>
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
class QPushButton;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow();

    // Reads the settings and the unsent body; the rest of the start-up follows the first frame.
    void start();

    // Sets the caption from the chosen limit.
    void applyCaption();

    // Whether the start-up that waits for the first frame is done: the address book loaded and
    // any unreadable file named.
    bool isStartUpFinished() const { return startUpFinished_; }

    // The minimum outer size, in twips.
    static constexpr int minWidthTwips = 6390;
    static constexpr int minHeightTwips = 2360;

public Q_SLOTS:
    // What other windows tell the main window, connected by whoever opens them.
    void setRecipient(const QString& address);
    void showLogAvailable();
    // The settings changed: the caption, the body's limit and the count follow.
    void applySettings();

Q_SIGNALS:
    // 送信: the mail in the boxes, for whoever connects this to check and send it.
    void sendRequested(const OutgoingMail& mail);
    // The commands that open another window; whoever made the main window opens it.
    void environmentSettingsRequested();
    void mailSettingsRequested();
    void addressBookRequested();
    void helpRequested();
    void aboutRequested();
    // The address book is wanted loaded now, though not shown: its file is read beside the event
    // loop, and saved at the close once it has been shown.
    void addressBookNeeded();
    // The shut-down's save steps are done and the window is gone.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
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

    QMenu* mainMenu;
    QAction* environmentAction;
    QAction* mailSettingsAction;
    QAction* addressBookAction;
    QAction* logAction;
    QAction* exitAction;
    QMenu* helpMenu;
    QAction* helpAction;
    QAction* aboutAction;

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
    // F10: the menu bar's first menu opens.
    void openFirstMenu();

    // The shut-down's save steps, once, whatever closes the window.
    void shutDown();
    void finishStartUp();
    void onFramed();
    void fitToClientArea();
    void fitToClientArea(const QSize& frameExtra);
    // Takes the final size before the window is shown, where the window manager has said what
    // frame it will give.
    void fitToFrameNamedAhead(const outerframe::FrameAhead& frameAhead);
    void buildControls();
    void buildMenu();
    void updateMinimumSize();
    // The least client size that keeps the design's minimum outer size inside the given frame.
    static QSize minimumClientSize(const QSize& frameExtra);
    // The client size that an outer size in twips leaves inside the given frame.
    static QSize clientSizeWithin(const QSize& outerTwips, const QSize& frameExtra);
    void readSettings();
    void writeSettings();
    // Where the window stands, or would stand, in its normal state: outer, in twips.
    settingsfile::Placement normalPlacement() const;
    // Runs whenever the window may have been framed, moved or resized in its normal state.
    void settleNormalFrame();

    bool started_ = false;
    bool startUpFinished_ = false;
    bool shutDown_ = false;
    outerframe::FramingWatch framing_;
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
