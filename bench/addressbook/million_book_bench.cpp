// A 1,000,000-entry address book as a user meets it, on a real X display with a window manager:
// keys typed into the body from the first frame on for 3 s, each timed from its XTest event to
// the window's changed pixels and sent once the last one showed (at most one every 20 ms), and
// SIGTERM right at the first frame, each against the same start beside no book. Also tells
// whether the book's file was written anew.
#include "support/file_stamp.h"
#include "support/pairs.h"
#include "support/program_folder.h"
#include "support/sample_text.h"
#include "support/x_session.h"

#include <QCoreApplication>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int bookSize = 1000000;
constexpr double typingMs = 3000;

using benchfile::Stamp;
using benchfile::stampOf;

// Every key's wait in one run, in milliseconds; empty when the window did not answer one.
std::vector<double> typeFromFirstFrame(xbench::Session& x, const std::string& program) {
    xbench::Started s = x.start({program}, 300000);
    std::vector<double> waits;
    // The window manager gives a new window the focus as it maps it; keys before that would go
    // elsewhere.
    if (!s.ok() || !x.waitFocus(s.window, 3000)) {
        x.kill(s);
        return {};
    }
    // Until Qt has taken the focus in (its cursor drawn), a key goes to no widget, in either
    // program; a window frozen meanwhile draws nothing, so this hides no wait.
    x.settle(s.window, 30);
    // Letters only: every key makes an image not seen before, so a key whose wait was cut short
    // by a repaint of something else cannot make the next one look unanswered.
    for (int i = 0; xbench::msSince(s.launched) < s.firstFrameMs + typingMs; ++i) {
        const auto sent = std::chrono::steady_clock::now();
        const double ms = x.keyNow(s.window, XK_a + i % 26);
        if (ms < 0) {
            std::printf("  key %d got no answer from %s\n", i, program.c_str());
            x.kill(s);
            return {};
        }
        waits.push_back(ms);
        xbench::sleepUntil(sent, 20);
    }
    x.kill(s);
    return waits;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    xbench::Session x;
    if (!x.ready()) return 1;
    // No limit, so that no key of the run is refused.
    const QByteArray settings = benchtext::settingsFile("NoLimit", 250);
    benchfolder::ProgramFolder full(
        {{QStringLiteral("address1.dat"), benchtext::bookFile(bookSize)},
         {QStringLiteral("korinto.ini"), settings}});
    benchfolder::ProgramFolder empty({{QStringLiteral("korinto.ini"), settings}});
    if (!full.ok() || !empty.ok()) return 1;
    const QString bookPath = full.filePath(QStringLiteral("address1.dat"));
    // Each run of the keys takes over 3 s.
    const int typingPairs = benchpairs::pairCount(11);
    const int pairs = benchpairs::pairCount(21);
    bool allOk = true;

    std::vector<double> mediansFull, mediansEmpty;
    double longestFull = 0;
    const Stamp before = stampOf(bookPath);
    allOk &= benchpairs::compare(
        "longest key wait in 3 s from first frame, 1M book", "ms", typingPairs,
        [&](bool ofFull) {
            benchfolder::ProgramFolder& folder = ofFull ? full : empty;
            const std::vector<double> waits = typeFromFirstFrame(x, folder.programPath());
            folder.reset();
            if (waits.empty()) return -1.0;
            const double longest = *std::max_element(waits.begin(), waits.end());
            (ofFull ? mediansFull : mediansEmpty).push_back(benchpairs::median(waits));
            if (ofFull) longestFull = std::max(longestFull, longest);
            return longest;
        },
        "no-book");
    benchpairs::print("median key wait in 3 s from first frame, 1M book", "ms", mediansFull,
                      mediansEmpty, "no-book");
    benchpairs::printLimit("longest wait of any key in any run, 1M book", longestFull, "ms", 50);

    const benchpairs::Result term = benchpairs::compare(
        "SIGTERM at first frame, 1M book", "ms", pairs,
        [&](bool ofFull) {
            benchfolder::ProgramFolder& folder = ofFull ? full : empty;
            xbench::Started s = x.start({folder.programPath()}, 300000);
            if (!s.ok()) return -1.0;
            const double ms = x.terminate(s);
            folder.reset();
            return ms;
        },
        "no-book");
    allOk &= term;
    // A target of its own: the book may cost this much more at shut-down, whatever the ratio.
    if (term)
        benchpairs::printLimit("  SIGTERM at first frame, 1M book, more than no book",
                               benchpairs::medianDifference(term), "ms", 100);
    std::printf("  book file written anew by the runs: %s\n",
                stampOf(bookPath) == before ? "no" : "yes");
    return allOk ? 0 : 1;
}
