// The bare windows Korinto is measured against on a display: their command lines, and the body
// text they are given.
#pragma once

#include <QFile>
#include <QString>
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

} // namespace benchpeer
