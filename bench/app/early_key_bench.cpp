// A key typed right after start-up, on a real X display with a window manager: 20 ms after the
// first frame an XTest key goes to the window the program opened, and the milliseconds until its
// pixels change are Korinto's figure against the plainest window of the same size and fonts (a
// QMainWindow holding a QPlainTextEdit) and, as a second line, a richer one with a menu and
// labels. Korinto starts in an empty folder; each run ends with SIGKILL.
#include "support/pairs.h"
#include "support/peers.h"
#include "support/program_folder.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <X11/keysym.h>
#include <cstdio>

namespace {

// Milliseconds from the key to its pixels, or negative when the window did not answer.
double earlyKey(xbench::Session& x, const std::vector<std::string>& command) {
    xbench::Started s = x.start(command);
    if (!s.ok()) return -1;
    xbench::sleepUntil(s.launched, s.firstFrameMs + 20);
    // The window manager gives a new window the focus as it maps it; a key sent before that
    // would go elsewhere.
    double ms = -1;
    if (x.waitFocus(s.window, 3000)) ms = x.keyNow(s.window, XK_a);
    if (ms < 0)
        std::printf("  the window %s\n",
                    x.hasFocus(s.window) ? "did not answer the key" : "did not get the focus");
    x.kill(s);
    return ms;
}

} // namespace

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
    const int pairs = benchpairs::pairCount(21);
    bool allOk = true;
    for (const auto& [peerName, program] :
         {std::pair{"bare-main", BARE_MAIN_WINDOW}, std::pair{"bare-rich", BARE_WINDOW}}) {
        const auto peer = benchpeer::command(program, warm.width, warm.height, bareBodyPath);
        allOk &= benchpairs::compare(
            "key 20 ms after the first frame, to pixels", "ms", pairs,
            [&](bool korinto) {
                const double ms =
                    earlyKey(x, korinto ? std::vector<std::string>{folder.programPath()} : peer);
                if (korinto) folder.reset();
                return ms;
            },
            peerName);
    }
    return allOk ? 0 : 1;
}
