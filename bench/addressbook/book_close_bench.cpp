// What an unchanged full address book costs when it goes: closing its window (unload included,
// until the window is deleted) in process, and shutting the real program down on an X display
// once it has started fully (SIGTERM, as the desktop ends it, to the process's exit), each with a
// 1,000,000-entry book against an empty one. Also tells whether the book's file was written anew.
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "program.h"
#include "support/file_stamp.h"
#include "support/pairs.h"
#include "support/program_folder.h"
#include "support/sample_text.h"
#include "support/x_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

namespace {

constexpr int bookSize = 1000000;

using benchfile::Stamp;
using benchfile::stampOf;

// Milliseconds from 閉じる to the window deleted, for a window loaded from the given book path.
double closeWindow(const QString& bookPath) {
    appState().addressBookPath = bookPath;
    auto* book = new AddressBookWindow;
    book->load();
    book->show();
    QCoreApplication::processEvents();
    QPointer<AddressBookWindow> alive(book);
    QElapsedTimer clock;
    clock.start();
    book->closeBook();
    const double unloadMs = clock.nsecsElapsed() / 1e6;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (getenv("BENCH_DEBUG"))
        fprintf(stderr, "unload %.1f total %.1f\n", unloadMs, clock.nsecsElapsed() / 1e6);
    const double ms = clock.nsecsElapsed() / 1e6;
    return alive ? -1 : ms;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    program::prepareApplication();
    xbench::Session x;

    benchfolder::ProgramFolder full(
        {{QStringLiteral("address1.dat"), benchtext::bookFile(bookSize)}});
    benchfolder::ProgramFolder empty;
    if (!full.ok() || !empty.ok()) return 1;
    const QString bookPath = full.filePath(QStringLiteral("address1.dat"));
    const QString noBook = empty.filePath(QStringLiteral("address1.dat"));
    const int pairs = benchpairs::pairCount();
    bool allOk = true;

    const Stamp before = stampOf(bookPath);
    allOk &= benchpairs::compare(
        "closing the address book, 1,000,000 entries", "ms", pairs,
        [&](bool ofFull) { return closeWindow(ofFull ? bookPath : noBook); }, "empty");
    std::printf("  book file written anew by closing: %s\n",
                stampOf(bookPath) == before ? "no" : "yes");

    if (!x.ready()) return 1;
    const Stamp beforeShutDown = stampOf(bookPath);
    allOk &= benchpairs::compare(
        "shut-down, 1,000,000-entry book", "ms", pairs,
        [&](bool ofFull) {
            benchfolder::ProgramFolder& folder = ofFull ? full : empty;
            xbench::Started s = x.start({folder.programPath()}, 300000);
            if (!s.ok()) return -1.0;
            // Started fully: a full book is listed after the first frame.
            xbench::waitIdle(s.pid);
            const double ms = x.terminate(s);
            folder.reset();
            return ms;
        },
        "empty");
    std::printf("  book file written anew by shut-down: %s\n",
                stampOf(bookPath) == beforeShutDown ? "no" : "yes");
    return allOk ? 0 : 1;
}
