// Object names for a window's controls, by which tests and tools find them.
#pragma once

#include <initializer_list>
#include <utility>

class QObject;

void nameObjects(std::initializer_list<std::pair<QObject*, const char*>> objects);
