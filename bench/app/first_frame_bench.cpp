// Start-up as a user sees it, on a real X display with a window manager: from the process's start
// to the first frame of its window that shows content, for Korinto in a folder of its own against
// the plainest window of the same size and fonts (a QMainWindow holding a QPlainTextEdit) and,
// as a second line, against a richer one with a menu and labels. Korinto starts empty, beside a
// full address book, with a 6,000-byte body, and with bodies of 1 MiB and 16 MiB that the bare
// window loads too. Each run ends with SIGKILL, so every start finds its folder as it was.
#include "app/body_file.h"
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
    qsizetype bodyBytes; // 0: no body
    bool fullBook;
    double target;      // against the plainest window; 0: none
    bool richerPeerToo; // a second line against the richer window
    int pairs;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    // A start takes tens of milliseconds and varies by several from one to the next on a shared
    // machine, where the ratio of 21 pairs moved by up to a tenth from one run to the next, and
    // that of 41 pairs by 0.04. A 16 MiB body takes seconds, and varies less in proportion, but
    // the ratio of 11 pairs still moved by a tenth between series.
    const int smallPairs = benchpairs::pairCount(81);
    const int largePairs = benchpairs::pairCount(21);
    const Case cases[] = {
        {"empty folder", 0, false, 1.10, true, smallPairs},
        {"32,766-entry address book", 0, true, 1.10, true, smallPairs},
        {"6,000-byte body", 6000, false, 1.10, true, smallPairs},
        {"1 MiB body", 1 << 20, false, 0, false, largePairs},
        {"16 MiB body", 16 << 20, false, 1.15, false, largePairs},
    };

    QTemporaryDir scratch;
    const QString bareBodyPath = scratch.filePath(QStringLiteral("body.txt"));
    bool allOk = true;
    // $BENCH_CASE, when set, picks the cases whose names hold it (to try a change out quickly).
    const QString only = qEnvironmentVariable("BENCH_CASE");
    for (const Case& c : cases) {
        if (!QString::fromUtf8(c.name).contains(only)) continue;
        QMap<QString, QByteArray> files;
        QString body;
        if (c.bodyBytes > 0) {
            body = benchtext::bodyBelow(c.bodyBytes);
            files.insert(QStringLiteral("korinto.dat"), bodyFileContent(body));
        }
        if (c.fullBook) files.insert(QStringLiteral("address1.dat"), benchtext::bookFile(32766));
        benchfolder::ProgramFolder folder(files);
        if (!folder.ok() || !benchpeer::writeBody(bareBodyPath, body)) return 1;

        // One run of each first, untimed: it warms the caches and gives the window's size.
        const double timeoutMs = 300000;
        const xbench::Started warm = benchpeer::warmStart(x, folder, c.name, timeoutMs);
        if (!warm.ok()) return 1;
        const auto peerCommand = [&](const char* program) {
            return benchpeer::command(program, warm.width, warm.height, bareBodyPath);
        };
        const auto series = [&](const char* peerName, const std::vector<std::string>& peer,
                                double target) {
            xbench::Started peerWarm = x.start(peer, timeoutMs);
            x.kill(peerWarm);
            const QByteArray label = QByteArray("first frame, ") + c.name;
            return benchpairs::compare(
                label.constData(), "ms", c.pairs,
                [&](bool korinto) {
                    xbench::Started s = x.start(
                        korinto ? std::vector<std::string>{folder.programPath()} : peer, timeoutMs);
                    const bool shown = s.ok();
                    x.kill(s);
                    if (korinto) folder.reset();
                    return shown ? s.firstFrameMs : -1.0;
                },
                peerName, target);
        };
        allOk &= series("bare-main", peerCommand(BARE_MAIN_WINDOW), c.target);
        if (c.richerPeerToo) allOk &= series("bare-rich", peerCommand(BARE_WINDOW), 0);
    }
    return allOk ? 0 : 1;
}
