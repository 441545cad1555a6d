// Option buttons as one group: one of them selected, and the group's Tab stop on that one.
#pragma once

#include <initializer_list>

class QAbstractButton;
class QButtonGroup;
class QObject;

// Groups the options exclusively. Tab enters the group at its selected option (at every option
// while none is selected), whoever selects it; the arrow keys move within the group.
QButtonGroup* makeOptionGroup(std::initializer_list<QAbstractButton*> options, QObject* parent);
