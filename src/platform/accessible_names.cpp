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

namespace accessiblenames {
namespace {

QString plain(QString caption) {
    caption.remove(u'&');
    caption.replace(u'\n', u' ');
    return caption.trimmed();
}

// The label that describes a box: the one whose buddy it is.
QLabel* labelFor(const QWidget* box, const QList<QLabel*>& labels) {
    for (QLabel* label : labels)
        if (label->buddy() == box && !label->text().isEmpty()) return label;
    return nullptr;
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
