// The one record of values shared by the windows, the program's title and version, and the rule
// that places the program's files beside its executable.
#pragma once

#include "app/carrier.h"

#include <QString>
#include <cstdint>

struct AppState {
    // The program's files.
    QString bodyPath;
    QString settingsPath;
    QString addressBookPath;
    QString logPath;

    // The input limit: full-width characters, and the carrier it was chosen for.
    std::int16_t maxCharacters = 0;
    Carrier carrier;
    bool countLineBreaks = false;

    // The mail settings.
    QString smtpServer;
    QString mailAddress;
    QString senderName;

    // The send log: whether it is kept, and which parts of a send it records (1 or 0 each).
    bool logOutput = false;
    std::int16_t logDate = 0;
    std::int16_t logSubject = 0;
    std::int16_t logAddress = 0;
    std::int16_t logMessage = 0;
};

inline constexpr char programTitle[] = "Korinto";
inline constexpr int versionMajor = 3;
inline constexpr int versionMinor = 1;

// The single instance, zero-filled until start-up fills it.
AppState& appState();

// The full path of a file name in the program's folder.
QString appFilePath(const QString& name);
// The same rule for a given folder.
QString filePathIn(const QString& folder, const QString& name);
