// What the main window opens that lives in folders above app/: program.cpp fills these in.
#pragma once

#include <cstdint>
#include <functional>

class Form;

struct MainWindowLinks {
    // Each gives the window's loaded instance, or a fresh one when none is loaded.
    std::function<Form*()> sendWindow;
    std::function<Form*()> addressBookWindow;
    std::function<Form*()> environmentDialog;
    std::function<Form*()> mailSettingsDialog;
    std::function<Form*()> aboutBox;

    std::function<void()> openHelp;

    // The mail-transport layer's two start-up calls.
    std::function<std::int32_t()> initializeMailTransport;
    std::function<std::int32_t(std::int32_t, std::int32_t, std::int32_t)> setMailTransportParameter;
};

MainWindowLinks& mainWindowLinks();
