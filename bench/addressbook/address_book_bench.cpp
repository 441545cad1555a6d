// A full address book: loaded into its window against a bare list, and start-up beside it.
#include "addressbook/address_book_file.h"
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr int bookSize = 32766;

const QList<addressbook::Entry>& sampleBook() {
    static const QList<addressbook::Entry> book = [] {
        QList<addressbook::Entry> out;
        out.reserve(bookSize);
        for (int i = 0; i < bookSize; ++i)
            out.append({QStringLiteral("山田 太郎%1").arg(i),
                        QStringLiteral("user%1@example.ne.jp").arg(i)});
        return out;
    }();
    return book;
}

// A program folder, with or without the full book in it.
struct Folder {
    QTemporaryDir dir;
    explicit Folder(bool withBook) {
        if (!withBook) return;
        QFile f(dir.filePath("address1.dat"));
        if (f.open(QIODevice::WriteOnly)) f.write(addressbook::format(sampleBook()));
    }
};

void BM_LoadBookIntoWindow(benchmark::State& state) {
    Folder folder(true);
    appState().addressBookPath = folder.dir.filePath("address1.dat");
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* book = new AddressBookWindow;
        book->load();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (book->addressList->topLevelItemCount() != bookSize)
            state.SkipWithError("book not loaded");
        delete book; // gone without its unload, so the file is not rewritten each round
    }
}

void BM_FillBareTreeWidget(benchmark::State& state) {
    const QList<addressbook::Entry>& entries = sampleBook();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* tree = new QTreeWidget;
        tree->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("メールアドレス")});
        QList<QTreeWidgetItem*> items;
        items.reserve(entries.size());
        for (const addressbook::Entry& e : entries)
            items.append(new QTreeWidgetItem(QStringList{e.name, e.address}));
        tree->addTopLevelItems(items);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        delete tree;
    }
}

// Process start to main window shown: the real program, copied into a folder of its own with or
// without the book, as a user starts it.
void startUp(benchmark::State& state, bool withBook) {
    Folder folder(withBook);
    const QString probe = folder.dir.filePath("korinto");
    if (!QFile::copy(QStringLiteral(ADDRESS_BOOK_PROBE), probe)) {
        state.SkipWithError("cannot copy the probe");
        return;
    }
    const QByteArray path = probe.toLocal8Bit();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        char* argv[] = {const_cast<char*>(path.constData()), nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid, path.constData(), &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        int status = 0;
        if (spawned == 0) waitpid(pid, &status, 0);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        if (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the probe failed");
            return;
        }
    }
    // The probe leaves without its shut-down, so the book is as it was written.
    if (withBook && addressbook::read(folder.dir.filePath("address1.dat")).size() != bookSize)
        state.SkipWithError("book changed");
}

void BM_StartUpWithBook(benchmark::State& state) {
    startUp(state, true);
}
void BM_StartUpWithoutBook(benchmark::State& state) {
    startUp(state, false);
}

BENCHMARK(BM_FillBareTreeWidget)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadBookIntoWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartUpWithoutBook)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StartUpWithBook)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    program::prepareApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
