// The dialogs' shared life cycle and placement.
#include "platform/form.h"

#include "platform/accessible_names.h"
#include "platform/buttons.h"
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

Form::Form(QWidget* placedOver)
    : placedOver_(placedOver) {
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
    // Elsewhere than on a button the default button keeps Enter.
    if (pressFocusedButton(*this, *event)) return;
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
    return outerframe::extra(*this);
}

int Form::twipsLeft() const {
    return outerframe::left(*this);
}
int Form::twipsTop() const {
    return outerframe::top(*this);
}
int Form::twipsWidth() const {
    return outerframe::width(*this);
}
int Form::twipsHeight() const {
    return outerframe::height(*this);
}

void Form::moveTwips(int left, int top) {
    outerframe::move(*this, left, top);
}

void Form::setTwipsWidth(int value) {
    outerframe::setWidth(*this, value);
}

void Form::setTwipsHeight(int value) {
    outerframe::setHeight(*this, value);
}

void Form::placeAgainst(const Anchor& a) {
    // Halves in single precision, rounded to the nearest twip: a window whose outer size is odd
    // in twips lands where it always has, to the twip, against windows placed by earlier runs.
    const float top = a.vertically ? a.top + a.height / 2.0f - twipsHeight() / 2.0f : float(a.top);
    const float left = a.left + a.width / 2.0f - twipsWidth() / 2.0f;
    moveTwips(int(std::lround(left)), int(std::lround(top)));
    if (!frameExtra().isNull()) anchor_.reset();
}

void Form::centreOver(const QWidget& parent, bool vertically) {
    anchor_ = Anchor{outerframe::left(parent), outerframe::top(parent), outerframe::width(parent),
                     outerframe::height(parent), vertically};
    placeAgainst(*anchor_);
}

void Form::centreOnScreen() {
    anchor_ = Anchor{0, 0, twips::screenWidth(), twips::screenHeight(), true};
    placeAgainst(*anchor_);
}

bool Form::event(QEvent* e) {
    const QEvent::Type type = e->type();
    // Read nothing of this object after the base class has handled an event that may end it
    // (a deferred delete): the watch looks at the type first.
    const bool handled = QDialog::event(e);
    if (framing_.justFramed(*this, type)) {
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

void Form::unloadModalDialogs() {
    const QList<Form*> forms = loadedForms();
    for (auto it = forms.rbegin(); it != forms.rend(); ++it)
        if ((*it)->isModal() && (*it)->isVisible()) (*it)->unload();
}

void Form::unloadAll() {
    for (Form* form : loadedForms())
        form->unload();
}

QList<Form*> Form::loadedForms() {
    QList<Form*> out;
    for (const QPointer<Form>& f : registry())
        if (f) out.append(f.data());
    return out;
}
