// The form runtime: windows with Load, QueryUnload, Unload and Resize, a registry of loaded
// windows, modal and modeless showing, and outer geometry in twips.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <optional>

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Runs Load once; a loaded window stays hidden until shown.
    void load();
    bool isLoaded() const { return loaded_; }

    // Loads when needed, then runs the window modal; returns once it has been hidden or unloaded.
    void showModal();
    // Loads when needed, then shows the window and returns at once.
    void showModeless();

    // Raises QueryUnload and Unload, hides the window and deletes it. Runs once.
    void unload();

    // Outer frame geometry in twips.
    int twipsLeft() const;
    int twipsTop() const;
    int twipsWidth() const;
    int twipsHeight() const;
    void setTwipsLeft(int twips);
    void setTwipsTop(int twips);
    void setTwipsWidth(int twips);
    void setTwipsHeight(int twips);
    void moveTwips(int left, int top);

    // Placement over a parent, from outer sizes in twips: centred across it, and also centred
    // down it when vertically is true (otherwise the two top edges are level).
    void centreOver(const Form& parent, bool vertically = true);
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

    // Windows loaded now, in load order.
    static QList<Form*> loadedForms();

    // The loaded window of a class, if any.
    template <typename T> static T* loaded() {
        for (Form* f : loadedForms())
            if (auto* t = qobject_cast<T*>(f)) return t;
        return nullptr;
    }

    // The loaded window of a class, or a fresh one when none is loaded.
    template <typename T> static T* loadedOrNew() {
        if (T* t = loaded<T>()) return t;
        return new T;
    }

Q_SIGNALS:
    void unloaded();

protected:
    virtual void onLoad() {}
    virtual void onQueryUnload() {}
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
    struct Anchor {
        int left, top, width, height; // the parent's outer geometry, or the screen's
        bool vertically;
    };
    void placeAgainst(const Anchor& anchor);

    // Placement uses the outer size, which is known only once the window system has framed the
    // window; until then it is redone against the same anchor when the frame appears.
    std::optional<Anchor> anchor_;
    bool framed_ = false;
    bool loaded_ = false;
    bool unloading_ = false;
    bool inModal_ = false;
    QPointer<QPushButton> cancelButton_;
};
