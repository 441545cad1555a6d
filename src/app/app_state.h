// The one record of values shared by the windows, the program's title and version, and the rule
// that places the program's files beside its executable.
#pragma once

#include <QString>
#include <cstdint>

struct AppState {
    QString strDatPath;
    QString strIniPath;
    QString strAddressPath;
    std::int16_t intMaxString = 0;
    QString strTerminal;
    bool blnEnter = false;
    QString strSmtpServer;
    QString strMailAddress;
    QString strName;
    QString strMessage;
    QString strSendTo;
    QString strSubject;
    QString strHeader;
    bool blnLogOutput = false;
    QString strLogPath;
    std::int16_t intLogDate = 0;
    std::int16_t intLogSubject = 0;
    std::int16_t intLogAddress = 0;
    std::int16_t intLogMessage = 0;
};

namespace Module1 {

inline constexpr char programTitle[] = "Korinto";
inline constexpr int versionMajor = 3;
inline constexpr int versionMinor = 1;

// The single instance, zero-filled until start-up fills it.
AppState& state();

// The full path of a file name in the program's folder.
QString AppFilePath(const QString& name);
// The same rule for a given folder.
QString filePathIn(const QString& folder, const QString& name);

} // namespace Module1
