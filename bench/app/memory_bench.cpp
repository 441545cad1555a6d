// Memory as a user's system holds it, on a real X display with a window manager: Korinto's
// resident memory (VmRSS) at its first frame and once it has settled, 2 s after its start and
// then idle for 300 ms (so no load still running decides the figure), against the plainest
// window of the same size and fonts (a QMainWindow holding a QPlainTextEdit). Korinto starts in
// an empty folder and beside a 32,766-entry address book; each run ends with SIGKILL.
#include "support/pairs.h"
#include "support/peers.h"
#include "support/program_folder.h"
#include "support/sample_text.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Case {
    const char* name;
    bool fullBook;
    double target; // settled, against the bare window
};

struct Figures {
    double atFirstFrame = -1, settled = -1;
    double settledAtMs = -1; // when the settled figure was read, from the start
};

Figures measure(xbench::Session& x, const std::vector<std::string>& command) {
    Figures f;
    xbench::Started s = x.start(command);
    if (!s.ok()) return f;
    f.atFirstFrame = s.residentMiB;
    xbench::sleepUntil(s.launched, 2000);
    xbench::waitIdle(s.pid, 300, 20000);
    f.settled = xbench::residentMiB(s.pid);
    f.settledAtMs = xbench::msSince(s.launched);
    x.kill(s);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    // Memory varies by little from one start to the next; each run takes over 2 s.
    const int pairs = benchpairs::pairCount(11);
    const Case cases[] = {
        {"empty folder", false, 1.20},
        {"32,766-entry address book", true, 1.35},
    };
    QTemporaryDir scratch;
    const QString bareBodyPath = scratch.filePath(QStringLiteral("body.txt"));
    if (!benchpeer::writeBody(bareBodyPath, {})) return 1;
    bool allOk = true;
    for (const Case& c : cases) {
        QMap<QString, QByteArray> files;
        if (c.fullBook) files.insert(QStringLiteral("address1.dat"), benchtext::bookFile(32766));
        benchfolder::ProgramFolder folder(files);
        if (!folder.ok()) return 1;
        const xbench::Started warm = benchpeer::warmStart(x, folder, c.name);
        if (!warm.ok()) return 1;
        const auto bare =
            benchpeer::command(BARE_MAIN_WINDOW, warm.width, warm.height, bareBodyPath);

        std::vector<double> firstKorinto, firstBare, whenKorinto, whenBare;
        const QByteArray label = QByteArray("resident memory settled, ") + c.name;
        allOk &= benchpairs::compare(
            label.constData(), "MiB", pairs,
            [&](bool korinto) {
                const Figures f =
                    measure(x, korinto ? std::vector<std::string>{folder.programPath()} : bare);
                if (korinto) folder.reset();
                (korinto ? firstKorinto : firstBare).push_back(f.atFirstFrame);
                (korinto ? whenKorinto : whenBare).push_back(f.settledAtMs);
                return f.settled;
            },
            "bare-main", c.target);
        const QByteArray firstLabel = QByteArray("resident memory at first frame, ") + c.name;
        benchpairs::print(firstLabel.constData(), "MiB", firstKorinto, firstBare, "bare-main");
        const QByteArray whenLabel = QByteArray("  settled memory read at, ") + c.name;
        benchpairs::print(whenLabel.constData(), "ms", whenKorinto, whenBare, "bare-main");
    }
    return allOk ? 0 : 1;
}
