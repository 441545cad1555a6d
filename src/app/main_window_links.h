// What the main window opens that lives in folders above app/: program.cpp fills these in.
#pragma once

#include <cstdint>
#include <functional>

class Form;

struct MainWindowLinks {
    // Each gives the window's loaded instance, or a fresh one when none is loaded.
    std::function<Form*()> addressBookWindow;
    std::function<Form*()> environmentDialog;
    std::function<Form*()> mailSettingsDialog;
    std::function<Form*()> aboutBox;

    std::function<void()> openHelp;

    // The mail-transport layer's start-up call.
    std::function<std::int32_t()> initializeMailTransport;
};

MainWindowLinks& mainWindowLinks();
