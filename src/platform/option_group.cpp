// Exclusive option groups whose Tab stop follows the selection.
#include "platform/option_group.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace {

// Qt moves the Tab stop only to an option that gets the focus; an option selected from code or
// before the window opened would leave it on the first one.
void keepTabStopOnSelection(const QButtonGroup* group) {
    const QAbstractButton* selected = group->checkedButton();
    for (QAbstractButton* option : group->buttons())
        option->setFocusPolicy(!selected || option == selected ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace

QButtonGroup* makeOptionGroup(std::initializer_list<QAbstractButton*> options, QObject* parent) {
    auto* group = new QButtonGroup(parent);
    group->setExclusive(true);
    for (QAbstractButton* option : options)
        group->addButton(option);
    QObject::connect(group, &QButtonGroup::buttonToggled, group,
                     [group] { keepTabStopOnSelection(group); });
    keepTabStopOnSelection(group);
    return group;
}
