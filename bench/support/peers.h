// The bare windows Korinto is measured against on a display: their command lines, and the body
// text they are given.
#pragma once

#include "support/program_folder.h"
#include "support/x_session.h"

#include <QFile>
#include <QString>
#include <cstdio>
#include <string>
#include <vector>

namespace benchpeer {

// Writes a body as the bare windows read it: UTF-8, LF line breaks.
inline bool writeBody(const QString& path, QString body) {
    QFile f(path);
    const QByteArray bytes = body.replace(QLatin1String("\r\n"), QLatin1String("\n")).toUtf8();
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A bare window's command line: its program (BARE_MAIN_WINDOW or BARE_WINDOW), a client size,
// the body's file, and a place on the screen when x is not negative.
inline std::vector<std::string> command(const char* program, int width, int height,
                                        const QString& bodyPath, int x = -1, int y = 0) {
    std::vector<std::string> args = {program, "--size",
                                     std::to_string(width) + "x" + std::to_string(height), "--body",
                                     bodyPath.toStdString()};
    if (x >= 0) {
        args.push_back("--at");
        args.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    return args;
}

// One start of Korinto in its folder, untimed, ended at its first frame and the folder put back:
// it warms the caches and gives the window's size for its peers. Not ok(), and said, when no
// window showed.
inline xbench::Started warmStart(xbench::Session& x, benchfolder::ProgramFolder& folder,
                                 const char* caseName = nullptr, double timeoutMs = 60000) {
    xbench::Started warm = x.start({folder.programPath()}, timeoutMs);
    const pid_t pid = warm.pid;
    x.kill(warm);
    folder.reset();
    warm.pid = warm.firstFrameMs >= 0 ? pid : -1;
    if (!warm.ok())
        std::printf("%s%sKorinto showed no window\n", caseName ? caseName : "",
                    caseName ? ": " : "");
    return warm;
}

} // namespace benchpeer
