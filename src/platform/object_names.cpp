// Naming a window's controls.
#include "platform/object_names.h"

#include <QObject>

// Names each object from Latin-1 text; no pointer in the list may be null.
void nameObjects(std::initializer_list<std::pair<QObject*, const char*>> objects) {
    for (const auto& [object, name] : objects)
        object->setObjectName(QString::fromLatin1(name));
}
