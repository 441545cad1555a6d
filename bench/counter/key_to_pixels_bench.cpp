// A keystroke as a user feels it, on a real X display with a window manager: from an XTest key
// event to the first change of the window's pixels, in Korinto's body box and in the plainest
// window with the same text, font and size (a QMainWindow holding a QPlainTextEdit), both open
// side by side and typed into in turns. An untimed BackSpace takes each timed key's effect out
// again, so the body keeps its size.
#include "app/body_file.h"
#include "support/pairs.h"
#include "support/peers.h"
#include "support/program_folder.h"
#include "support/sample_text.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <X11/keysym.h>
#include <cstdio>

namespace {

struct Case {
    const char* name;
    qsizetype bytes;
    const char* carrier;
    std::int16_t maxCharacters;
    xbench::KeySym key;
    double target; // 0: none
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    // The largest preset (J-SKY, 6,000 bytes) with its limit test working; past every limit the
    // test is off (NoLimit), or every key would be refused.
    const Case cases[] = {
        {"key 'a', 6,000-byte body, J-SKY limit", 6000, "J-SKY", 3000, XK_a, 1.10},
        {"key 'a', 1 MiB body", 1 << 20, "NoLimit", 250, XK_a, 1.10},
        {"Enter, 16 MiB body", 16 << 20, "NoLimit", 250, XK_Return, 0},
    };
    QTemporaryDir scratch;
    bool allOk = true;
    // One key's ratio varies by a tenth either way (the middle half of 201 pairs spans 0.95 to
    // 1.19), and the median of 21 pairs moved by 0.05 from one run to the next.
    const int pairs = benchpairs::pairCount(101);
    // $BENCH_CASE, when set, picks the cases whose names hold it (to try a change out quickly).
    const QString only = qEnvironmentVariable("BENCH_CASE");
    for (const Case& c : cases) {
        if (!QString::fromUtf8(c.name).contains(only)) continue;
        const QString body = benchtext::bodyBelow(c.bytes);
        benchfolder::ProgramFolder folder({
            {QStringLiteral("korinto.dat"), bodyFileContent(body)},
            {QStringLiteral("korinto.ini"), benchtext::settingsFile(c.carrier, c.maxCharacters)},
        });
        const QString bareBodyPath = scratch.filePath(QStringLiteral("body.txt"));
        if (!folder.ok() || !benchpeer::writeBody(bareBodyPath, body)) return 1;
        xbench::Started korinto = x.start({folder.programPath()}, 300000);
        if (!korinto.ok()) {
            std::printf("%s: Korinto showed no window\n", c.name);
            return 1;
        }
        xbench::Started bare =
            x.start(benchpeer::command(BARE_MAIN_WINDOW, korinto.width, korinto.height,
                                       bareBodyPath, korinto.width + 40),
                    300000);
        if (!bare.ok()) {
            std::printf("%s: the bare editor showed no window\n", c.name);
            x.kill(korinto);
            return 1;
        }
        allOk &= benchpairs::compare(
            c.name, "ms", pairs,
            [&](bool ofKorinto) {
                const xbench::Window w = ofKorinto ? korinto.window : bare.window;
                const char* side = ofKorinto ? "Korinto" : "the bare editor";
                if (!x.focus(w)) {
                    std::printf("%s did not take the focus\n", side);
                    return -1.0;
                }
                const double ms = x.key(w, c.key, true);
                const double back = ms < 0 ? -1 : x.key(w, XK_BackSpace, false);
                if (ms < 0 || back < 0) {
                    std::printf("%s did not answer the key in time\n", side);
                    return -1.0;
                }
                return ms;
            },
            "bare-main", c.target);
        x.kill(korinto);
        x.kill(bare);
    }
    return allOk ? 0 : 1;
}
