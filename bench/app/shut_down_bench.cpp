// Shut-down as the desktop asks for it, on a real X display with a window manager: from SIGTERM
// to the process's exit, once the program has started fully (no processor time for 300 ms) and
// right at its first frame, for Korinto in an empty folder against the plainest window of the
// same size and fonts (a QMainWindow holding a QPlainTextEdit, which closes its window on
// SIGTERM). A Korinto that does not exit with status 0 fails the series.
#include "support/pairs.h"
#include "support/peers.h"
#include "support/program_folder.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    benchfolder::ProgramFolder folder;
    QTemporaryDir scratch;
    const QString bareBodyPath = scratch.filePath(QStringLiteral("body.txt"));
    if (!folder.ok() || !benchpeer::writeBody(bareBodyPath, {})) return 1;
    const xbench::Started warm = benchpeer::warmStart(x, folder);
    if (!warm.ok()) return 1;
    const auto bare = benchpeer::command(BARE_MAIN_WINDOW, warm.width, warm.height, bareBodyPath);
    const int pairs = benchpairs::pairCount(21);
    bool allOk = true;
    for (const bool idle : {true, false}) {
        allOk &= benchpairs::compare(
            idle ? "shut-down once idle, empty folder" : "shut-down at first frame, empty folder",
            "ms", pairs,
            [&](bool korinto) {
                xbench::Started s =
                    x.start(korinto ? std::vector<std::string>{folder.programPath()} : bare);
                if (!s.ok()) return -1.0;
                if (idle) xbench::waitIdle(s.pid);
                const double ms = x.terminate(s);
                if (korinto) folder.reset();
                return ms;
            },
            "bare-main");
    }
    return allOk ? 0 : 1;
}
