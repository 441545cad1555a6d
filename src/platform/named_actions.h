// Commands that a window runs by name, so it can reach a folder above it (help lives in about/).
#pragma once

#include <QString>
#include <functional>

namespace namedactions {

void registerAction(const QString& name, std::function<void()> action);
// Runs the action; false when none of that name is registered.
bool run(const QString& name);

} // namespace namedactions
