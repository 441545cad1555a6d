// The program's life: the application object, fonts, signals, then the main window until it goes.
#pragma once

#include <functional>

class MainWindow;

namespace program {

// Hands the shown main window to a caller (the start-up benchmark) before the event loop runs.
using ShownHook = std::function<void(MainWindow&)>;

int run(int argc, char** argv, ShownHook onShown = {});

// What every run of the windows needs once the application object exists: windows that stay
// open until told to go, the design font and its substitutes, the input-method guard.
// Tests and benchmarks that build windows call it too.
void prepareApplication();

// A main window wired to the windows it opens, which are made when first asked for and placed
// over it. Not yet started.
MainWindow* makeMainWindow();

// Ends the program as its close box does: open message boxes, modal dialogs and context menus
// are closed, then the main window is unloaded on the outermost event loop. Safe to call more
// than once.
void requestQuit();

} // namespace program
