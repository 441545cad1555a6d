// The program's life: the application object, fonts, signals, then the main window until it goes.
#pragma once

#include <functional>

class MainWindow;

namespace program {

// Hands the shown main window to a caller (the start-up benchmark) before the event loop runs.
using ShownHook = std::function<void(MainWindow&)>;

int run(int argc, char** argv, ShownHook onShown = {});

// What every run of the windows needs once the application object exists: windows that stay
// open until told to go, the design font and its substitutes, and the main window linked to the
// windows it opens.
// Tests and benchmarks that build windows call it too.
void prepareApplication();

// Sends the mail of the main window's send requests, through the checks and the send window.
// run() does it for the window it makes; tests that build a main window and send do it too.
void connectSendRequests(MainWindow& main);

// Ends the program as its close box does: open modal dialogs are closed, then the main window is
// unloaded. Safe to call more than once.
void requestQuit();

} // namespace program
