// Start-up as a user sees it, on a real X display with a window manager: from the process's start
// to the first frame of its window that shows content, and its peak memory by then, for Korinto
// in a folder of its own against a bare Qt window of the same size and fonts. Korinto starts
// empty, beside a full address book and with a 6,000-byte body; each run ends with SIGKILL, so
// every start finds its folder as it was.
#include "app/body_file.h"
#include "support/pairs.h"
#include "support/program_folder.h"
#include "support/sample_text.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

struct Case {
    const char* name;
    QMap<QString, QByteArray> files;
    QString bareBody; // the same body for the bare window, UTF-8
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    const QString body = benchtext::bodyBelow(6000);
    const Case cases[] = {
        {"empty folder", {}, {}},
        {"32,766-entry address book",
         {{QStringLiteral("address1.dat"), benchtext::bookFile(32766)}},
         {}},
        {"6,000-byte body",
         {{QStringLiteral("korinto.dat"), bodyFileContent(body)}},
         QString(body).replace(QLatin1String("\r\n"), QLatin1String("\n"))},
    };

    // A start takes tens of milliseconds and varies by several from one to the next on a shared
    // machine, where the ratio of 21 pairs moved by up to a tenth from one run to the next.
    const int startPairs = benchpairs::pairCount(51);
    QTemporaryDir scratch;
    bool allOk = true;
    for (const Case& c : cases) {
        benchfolder::ProgramFolder folder(c.files);
        const QString bareBodyPath = scratch.filePath(QStringLiteral("body.txt"));
        {
            QFile f(bareBodyPath);
            if (!folder.ok() || !f.open(QIODevice::WriteOnly)) return 1;
            f.write(c.bareBody.toUtf8());
        }
        // One run of each first, untimed: it warms the caches and gives the window's size.
        xbench::Started warm = x.start({folder.programPath()});
        const bool shown = warm.ok();
        x.kill(warm);
        folder.reset();
        if (!shown) {
            std::printf("%s: Korinto showed no window\n", c.name);
            return 1;
        }
        const std::vector<std::string> bare = {
            BARE_WINDOW, "--size", std::to_string(warm.width) + "x" + std::to_string(warm.height),
            "--body", bareBodyPath.toStdString()};
        xbench::Started bareWarm = x.start(bare);
        x.kill(bareWarm);

        std::vector<double> memoryKorinto, memoryBare;
        const QByteArray label = QByteArray("first frame, ") + c.name;
        allOk &= benchpairs::compare(label.constData(), "ms", startPairs, [&](bool korinto) {
            xbench::Started s =
                x.start(korinto ? std::vector<std::string>{folder.programPath()} : bare);
            const bool shown = s.ok();
            x.kill(s);
            if (korinto) folder.reset();
            if (!shown) return -1.0;
            (korinto ? memoryKorinto : memoryBare).push_back(s.peakMemoryMiB);
            return s.firstFrameMs;
        });
        const QByteArray memoryLabel = QByteArray("peak memory at first frame, ") + c.name;
        benchpairs::print(memoryLabel.constData(), "MiB", memoryKorinto, memoryBare, "bare");
    }
    return allOk ? 0 : 1;
}
