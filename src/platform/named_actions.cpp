// The registry of named commands.
#include "platform/named_actions.h"

#include <QHash>

namespace namedactions {
namespace {
// Keeps callables in one map shared by the whole process, which registerAction fills and run
// searches by exact name.
QHash<QString, std::function<void()>>& actions() {
    static QHash<QString, std::function<void()>> map;
    return map;
}
} // namespace

void registerAction(const QString& name, std::function<void()> action) {
    // A later action under the same name replaces the earlier one.
    actions().insert(name, std::move(action));
}

bool run(const QString& name) {
    const auto it = actions().constFind(name);
    if (it == actions().constEnd()) return false;
    (*it)();
    return true;
}

} // namespace namedactions
