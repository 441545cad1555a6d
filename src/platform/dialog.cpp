// The dialogs' shared life cycle and placement.
#include "platform/dialog.h"

#include "platform/accessible_names.h"
#include "platform/buttons.h"
#include "platform/icon.h"
#include "platform/twips.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <cmath>

namespace {

QList<QPointer<Dialog>>& registry() {
    static QList<QPointer<Dialog>> dialogs;
    return dialogs;
}

} // namespace

Dialog::Dialog(QWidget* placedOver)
    : placedOver_(placedOver) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

Dialog::~Dialog() {
    registry().removeAll(QPointer<Dialog>(this));
}

void Dialog::load() {
    if (loaded_) return;
    loaded_ = true;
    registry().append(this);
    onLoad();
    accessiblenames::nameControls(this);
}

void Dialog::showModal() {
    load();
    if (unloading_) return;
    inModal_ = true;
    exec();
    inModal_ = false;
    // Unloaded during its own loop: deleted only now that the loop no longer uses it.
    if (unloading_) deleteLater();
}

void Dialog::showModeless() {
    load();
    if (unloading_) return;
    show();
    raise();
}

void Dialog::unload() {
    if (unloading_ || !loaded_) return;
    unloading_ = true;
    onUnload();
    registry().removeAll(QPointer<Dialog>(this));
    const bool inModal = inModal_;
    if (inModal) done(QDialog::Rejected);
    hide();
    Q_EMIT unloaded();
    if (!inModal) deleteLater();
}

void Dialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    unload();
}

void Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Cancel)) {
        if (cancelButton_ && cancelButton_->isEnabled()) cancelButton_->click();
        event->accept();
        return;
    }
    // Elsewhere than on a button the default button keeps Enter.
    if (pressFocusedButton(*this, *event)) return;
    QDialog::keyPressEvent(event);
}

void Dialog::reject() {
    // QDialog calls this for Escape and the close box; both go through our own handling.
    unload();
}

void Dialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (loaded_) onResize();
}

QSize Dialog::frameExtra() const {
    return outerframe::extra(*this);
}

int Dialog::twipsLeft() const {
    return outerframe::left(*this);
}
int Dialog::twipsTop() const {
    return outerframe::top(*this);
}
int Dialog::twipsWidth() const {
    return outerframe::width(*this);
}
int Dialog::twipsHeight() const {
    return outerframe::height(*this);
}

void Dialog::moveTwips(int left, int top) {
    outerframe::move(*this, left, top);
}

void Dialog::setTwipsWidth(int value) {
    outerframe::setWidth(*this, value);
}

void Dialog::setTwipsHeight(int value) {
    outerframe::setHeight(*this, value);
}

void Dialog::placeAgainst(const Anchor& a) {
    // Halves in single precision, rounded to the nearest twip: a window whose outer size is odd
    // in twips lands where it always has, to the twip, against windows placed by earlier runs.
    const float top = a.vertically ? a.top + a.height / 2.0f - twipsHeight() / 2.0f : float(a.top);
    const float left = a.left + a.width / 2.0f - twipsWidth() / 2.0f;
    moveTwips(int(std::lround(left)), int(std::lround(top)));
    if (!frameExtra().isNull()) anchor_.reset();
}

void Dialog::centreOver(const QWidget& parent, bool vertically) {
    anchor_ = Anchor{outerframe::left(parent), outerframe::top(parent), outerframe::width(parent),
                     outerframe::height(parent), vertically};
    placeAgainst(*anchor_);
}

void Dialog::centreOnScreen() {
    anchor_ = Anchor{0, 0, twips::screenWidth(), twips::screenHeight(), true};
    placeAgainst(*anchor_);
}

bool Dialog::event(QEvent* e) {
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

void Dialog::makeFixedDialog(const QString& caption, int clientWidthTwips, int clientHeightTwips,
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

void Dialog::setClientSizeTwips(int w, int h) {
    resize(twips::toPixels(w), twips::toPixels(h));
}

void Dialog::unloadModalDialogs() {
    const QList<Dialog*> dialogs = loadedDialogs();
    for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
        if ((*it)->isModal() && (*it)->isVisible()) (*it)->unload();
}

void Dialog::unloadAll() {
    for (Dialog* dialog : loadedDialogs())
        dialog->unload();
}

QList<Dialog*> Dialog::loadedDialogs() {
    QList<Dialog*> out;
    for (const QPointer<Dialog>& f : registry())
        if (f) out.append(f.data());
    return out;
}
