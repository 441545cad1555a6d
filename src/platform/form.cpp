// The form runtime shared by every window of the program.
#include "platform/form.h"

#include "platform/accessible_names.h"
#include "platform/icon.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>

namespace {

QList<QPointer<Form>>& registry() {
    static QList<QPointer<Form>> forms;
    return forms;
}

} // namespace

Form::Form(QWidget* parent)
    : QDialog(parent) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Form::~Form() {
    registry().removeAll(QPointer<Form>(this));
}

void Form::load() {
    if (loaded_) return;
    loaded_ = true;
    registry().append(this);
    onLoad();
    accessiblenames::nameControls(this);
}

void Form::showModal() {
    load();
    if (unloading_) return;
    inModal_ = true;
    exec();
    inModal_ = false;
}

void Form::showModeless() {
    load();
    if (unloading_) return;
    show();
    raise();
}

void Form::unload() {
    if (unloading_ || !loaded_) return;
    unloading_ = true;
    onQueryUnload();
    onUnload();
    registry().removeAll(QPointer<Form>(this));
    if (inModal_) done(QDialog::Rejected);
    hide();
    Q_EMIT unloaded();
    deleteLater();
}

void Form::closeEvent(QCloseEvent* event) {
    event->ignore();
    unload();
}

void Form::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
        event->accept();
        return;
    }
    // Enter presses the button that has the focus, as Space does; a button that is not a
    // dialog's own answers no Enter by itself. Elsewhere the default button keeps Enter.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        auto* button = qobject_cast<QPushButton*>(focusWidget());
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void Form::reject() {
    // QDialog calls this for Escape and the close box; both go through our own handling.
    unload();
}

void Form::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (loaded_) onResize();
}

QSize Form::frameExtra() const {
    const QRect frame = frameGeometry();
    const QRect inner = geometry();
    return {frame.width() - inner.width(), frame.height() - inner.height()};
}

int Form::twipsLeft() const {
    return twips::fromPixels(frameGeometry().x());
}
int Form::twipsTop() const {
    return twips::fromPixels(frameGeometry().y());
}
int Form::twipsWidth() const {
    return twips::fromPixels(frameGeometry().width());
}
int Form::twipsHeight() const {
    return twips::fromPixels(frameGeometry().height());
}

void Form::setTwipsLeft(int value) {
    move(twips::toPixels(value), frameGeometry().y());
}
void Form::setTwipsTop(int value) {
    move(frameGeometry().x(), twips::toPixels(value));
}
void Form::moveTwips(int left, int top) {
    move(twips::toPixels(left), twips::toPixels(top));
}

void Form::setTwipsWidth(int value) {
    resize(qMax(0, twips::toPixels(value) - frameExtra().width()), height());
}

void Form::setTwipsHeight(int value) {
    resize(width(), qMax(0, twips::toPixels(value) - frameExtra().height()));
}

void Form::placeAgainst(const Anchor& a) {
    // Single-precision halves, as the placement has always been computed.
    const float top = a.vertically ? a.top + a.height / 2.0f - twipsHeight() / 2.0f : float(a.top);
    const float left = a.left + a.width / 2.0f - twipsWidth() / 2.0f;
    moveTwips(int(std::lround(left)), int(std::lround(top)));
    if (!frameExtra().isNull()) anchor_.reset();
}

void Form::centreOver(const Form& parent, bool vertically) {
    anchor_ = Anchor{parent.twipsLeft(), parent.twipsTop(), parent.twipsWidth(),
                     parent.twipsHeight(), vertically};
    placeAgainst(*anchor_);
}

void Form::centreOnScreen() {
    anchor_ = Anchor{0, 0, twips::screenWidth(), twips::screenHeight(), true};
    placeAgainst(*anchor_);
}

bool Form::event(QEvent* e) {
    const QEvent::Type type = e->type();
    // A window manager may frame the window after it is shown and send no move or resize for
    // it; the first paint then is the first moment the frame is surely known.
    const bool mayBeFramed = type == QEvent::Show || type == QEvent::Move ||
                             type == QEvent::Resize || type == QEvent::Paint ||
                             type == QEvent::UpdateRequest;
    // Read nothing of this object after the base class has handled any other event: a
    // deferred delete ends it there.
    const bool handled = QDialog::event(e);
    if (mayBeFramed && !framed_ && isVisible() && !frameExtra().isNull()) {
        framed_ = true;
        if (anchor_) {
            const Anchor anchor = *anchor_;
            anchor_.reset();
            placeAgainst(anchor);
        }
        onFramed();
    }
    return handled;
}

void Form::makeFixedDialog(const QString& caption, int clientWidthTwips, int clientHeightTwips,
                           bool closeBox) {
    setWindowTitle(caption);
    setWindowIcon(appicon::icon());
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::MSWindowsFixedSizeDialogHint;
    if (closeBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setSizeGripEnabled(false);
    setFixedSize(twips::toPixels(clientWidthTwips), twips::toPixels(clientHeightTwips));
}

void Form::setClientSizeTwips(int w, int h) {
    resize(twips::toPixels(w), twips::toPixels(h));
}

QList<Form*> Form::loadedForms() {
    QList<Form*> out;
    for (const QPointer<Form>& f : registry())
        if (f) out.append(f.data());
    return out;
}
