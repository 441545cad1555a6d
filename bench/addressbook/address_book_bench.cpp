// A full address book loaded into its window against a bare list filled with the same entries.
#include "addressbook/address_book_file.h"
#include "addressbook/address_book_window.h"
#include "app/app_state.h"
#include "program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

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
        const auto* list = book->findChild<QTreeView*>(QStringLiteral("addressList"));
        if (!list || list->model()->rowCount() != bookSize) state.SkipWithError("book not loaded");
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
