// Dialog, the base of the program's dialogs: set up once before they are first shown, shown modal
// or modeless, closed through one hook, and placed by their outer frame in twips.
#pragma once

#include "platform/outer_frame.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <optional>

class Dialog : public QDialog {
    Q_OBJECT
public:
    // placedOver is the window this one is centred over, when it has one. It is not a Qt parent:
    // each window of the program is a top-level window of its own.
    explicit Dialog(QWidget* placedOver = nullptr);
    ~Dialog() override;

    // Runs onLoad once; a loaded window stays hidden until shown.
    void load();
    // Loaded and not yet unloaded.
    bool isLoaded() const { return loaded_ && !unloading_; }

    // Loads when needed, then runs the window modal; returns once it has been hidden or unloaded.
    void showModal();
    // Loads when needed, then shows the window and returns at once.
    void showModeless();

    // Runs onUnload, hides the window and deletes it. Runs once.
    void unload();

    // The window this one is centred over, if it still exists.
    QWidget* placedOver() const { return placedOver_; }

    // Outer frame geometry in twips.
    int twipsLeft() const;
    int twipsTop() const;
    int twipsWidth() const;
    int twipsHeight() const;
    void setTwipsWidth(int twips);
    void setTwipsHeight(int twips);
    void moveTwips(int left, int top);

    // Placement over a parent, from outer sizes in twips: centred across it, and also centred
    // down it when vertically is true (otherwise the two top edges are level).
    void centreOver(const QWidget& parent, bool vertically = true);
    // Centred on the screen.
    void centreOnScreen();

    // A window of fixed size: its caption, the program's icon, a fixed border and no minimise or
    // maximise button; a close box (with the system menu) when closeBox is true.
    void makeFixedDialog(const QString& caption, int clientWidthTwips, int clientHeightTwips,
                         bool closeBox = true);

    // Sets the client area from a design size in twips.
    void setClientSizeTwips(int width, int height);

    // The button that Escape presses; without one Escape does nothing.
    void setCancelButton(QPushButton* button) { cancelButton_ = button; }

    // The shut-down's two steps: the modal dialogs that are open are closed, newest first, so
    // that the rest of the shut-down runs on the outermost event loop; then every dialog still
    // loaded is unloaded, in load order.
    static void unloadModalDialogs();
    static void unloadAll();

Q_SIGNALS:
    void unloaded();

protected:
    virtual void onLoad() {}
    // Once, as the window goes, whatever closes it.
    virtual void onUnload() {}
    virtual void onResize() {}
    // Once, when the window system has first put its frame around the shown window: only then
    // are outer sizes known.
    virtual void onFramed() {}

    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    bool event(QEvent* event) override;

    // Extra width and height of the frame around the widget, in pixels (0 before the
    // window system has framed the window).
    QSize frameExtra() const;

private:
    static QList<Dialog*> loadedDialogs();

    struct Anchor {
        int left, top, width, height; // the parent's outer geometry, or the screen's
        bool vertically;
    };
    void placeAgainst(const Anchor& anchor);

    // Placement uses the outer size, which is known only once the window system has framed the
    // window; until then it is redone against the same anchor when the frame appears.
    std::optional<Anchor> anchor_;
    outerframe::FramingWatch framing_;
    QPointer<QWidget> placedOver_;
    bool loaded_ = false;
    bool unloading_ = false;
    bool inModal_ = false;
    QPointer<QPushButton> cancelButton_;
};
