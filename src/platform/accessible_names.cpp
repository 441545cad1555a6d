// Accessible names from captions and the labels beside the boxes.
#include "platform/accessible_names.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

namespace accessiblenames {
namespace {

QString plain(QString caption) {
    caption.remove(u'&');
    caption.replace(u'\n', u' ');
    return caption.trimmed();
}

// The label whose text describes a box: on the same row to the left, else just above.
QLabel* labelFor(QWidget* box, const QList<QLabel*>& labels) {
    const QRect b = box->geometry();
    QLabel* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (QLabel* label : labels) {
        if (label->parentWidget() != box->parentWidget() || label->text().isEmpty()) continue;
        const QRect l = label->geometry();
        const bool sameRow = l.center().y() >= b.top() - 4 && l.center().y() <= b.bottom() + 4;
        int distance = std::numeric_limits<int>::max();
        if (sameRow && l.right() <= b.left() + 4)
            distance = b.left() - l.right();
        else if (l.bottom() <= b.top() + 4 && l.left() <= b.right() && l.right() >= b.left() - 40)
            distance = 1000 + (b.top() - l.bottom());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = label;
        }
    }
    return bestDistance < 1200 ? best : nullptr;
}

} // namespace

void nameControls(QWidget* root) {
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->accessibleName().isEmpty()) continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            w->setAccessibleName(plain(button->text()));
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            w->setAccessibleName(plain(group->title()));
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label with a text is named by that text as it stands, also after it changes;
            // a name set here would keep the text it had at load.
            if (label->text().isEmpty() && !label->pixmap().isNull())
                w->setAccessibleName(QGuiApplication::applicationDisplayName());
        } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractScrollArea*>(w)) {
            if (qobject_cast<QLineEdit*>(w->parentWidget())) continue;
            if (QLabel* label = labelFor(w, labels)) {
                QString name = plain(label->text());
                while (name.endsWith(u'：') || name.endsWith(u':'))
                    name.chop(1);
                w->setAccessibleName(name);
            }
        }
    }
}

} // namespace accessiblenames
