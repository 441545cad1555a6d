// The input-method guard.
//
// When the focus leaves a box while text is still being composed, Qt 6.4's ibus plugin commits
// that text into the box itself and then resets the input method; ibus-mozc answers the reset with
// a commit of the same text, which arrives after the focus moved and so lands in the next box. The
// guard drops exactly that commit: the text the old box received just before it lost the focus,
// arriving as a plain commit in another box before anything else was typed there. Input methods
// that send no such commit (fcitx5) are left alone, since the next thing typed starts a
// composition or is a key, either of which ends the watch.
#include "platform/input_guard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

namespace inputguard {
namespace {

bool isPlainCommit(const QInputMethodEvent& e) {
    return e.preeditString().isEmpty() && !e.commitString().isEmpty() && e.replacementLength() == 0;
}

class Guard : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::InputMethod:
            return inputMethod(widget, *static_cast<QInputMethodEvent*>(event));
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
            focusLeaves(widget);
            break;
        case QEvent::KeyPress:
            // A key that reaches a box was typed there: nothing after it is a leftover.
            if (stray_ && stray_->from != widget) stray_.reset();
            break;
        default:
            break;
        }
        return false;
    }

    void commitPending() {
        // A real input method commits its own composition and forgets it.
        if (QInputMethod* method = QGuiApplication::inputMethod()) method->commit();
        if (!composing_.box || composing_.preedit.isEmpty()) return;
        QInputMethodEvent commit;
        commit.setCommitString(composing_.preedit);
        QCoreApplication::sendEvent(composing_.box, &commit);
        composing_ = {};
    }

private:
    struct Composition {
        QPointer<QWidget> box;
        QString preedit;
    };
    struct Stray {
        QPointer<QWidget> from;
        QString text;
        QElapsedTimer since;
    };

    bool inputMethod(QWidget* box, QInputMethodEvent& e) {
        if (stray_ && stray_->from != box) {
            if (isPlainCommit(e) && e.commitString() == stray_->text &&
                !stray_->since.hasExpired(strayCommitWindowMs)) {
                stray_.reset();
                e.accept();
                return true;
            }
            // Something of the new box's own: a composition or another text.
            if (!e.preeditString().isEmpty() || !e.commitString().isEmpty()) stray_.reset();
        }
        if (isPlainCommit(e) && composing_.box == box && !composing_.preedit.isEmpty()) {
            // Remembered until control returns to the event loop: a focus change commits and
            // moves the focus in one go.
            committed_ = Composition{box, e.commitString()};
            QTimer::singleShot(0, this, [this] { committed_.reset(); });
        }
        if (!e.preeditString().isEmpty())
            composing_ = {box, e.preeditString()};
        else if (composing_.box == box)
            composing_ = {};
        return false;
    }

    void focusLeaves(QWidget* box) {
        if (!committed_ || committed_->box != box) return;
        stray_ = Stray{box, committed_->preedit, {}};
        stray_->since.start();
        committed_.reset();
    }

    Composition composing_;
    std::optional<Composition> committed_;
    std::optional<Stray> stray_;
};

Guard*& instance() {
    static Guard* guard = nullptr;
    return guard;
}

} // namespace

void install() {
    if (instance()) return;
    instance() = new Guard;
    instance()->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(instance());
}

void commitPendingPreedit() {
    if (Guard* guard = instance()) guard->commitPending();
}

} // namespace inputguard
