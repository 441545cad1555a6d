// The byte counter's speed: counting a large body against converting it with iconv, and one
// keystroke in the real body box against the same keystroke in a bare QPlainTextEdit.
#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "counter/byte_count.h"
#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/ui_services.h"
#include "program.h"
#include "support/sample_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr qsizetype oneMiB = 1024 * 1024;

using benchtext::bodyBelow;
using benchtext::mixedBody;

void BM_CountCrLfText(benchmark::State& state) {
    const QString body = mixedBody(oneMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(measuredByteCount(body, true));
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
}

void BM_CountEditorText(benchmark::State& state) {
    const QString raw = crlfToEditor(mixedBody(oneMiB)).replace(u'\n', QChar(0x2029));
    for (auto _ : state)
        benchmark::DoNotOptimize(editorByteCount(raw, false));
    state.SetBytesProcessed(state.iterations() * raw.size() * 2);
}

void BM_CountIconvConvert(benchmark::State& state) {
    const QString body = mixedBody(oneMiB);
    for (auto _ : state)
        benchmark::DoNotOptimize(cp932::encode(body).size());
    state.SetBytesProcessed(state.iterations() * body.size() * 2);
}

BENCHMARK(BM_CountCrLfText)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CountEditorText)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_CountIconvConvert)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// One keystroke, timed alone: the key press and release are delivered and, when paint is set,
// the layout and repaint they caused are flushed too. A backspace, untimed, takes an accepted
// character (or line break, when enter is set) out again so the body keeps its size.
void keystrokes(benchmark::State& state, QPlainTextEdit* edit, bool paint, bool enter) {
    const Qt::Key key = enter ? Qt::Key_Return : Qt::Key_unknown;
    const QString typed = enter ? QStringLiteral("\r") : QStringLiteral("あ");
    auto deliver = [edit](Qt::Key key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &release);
    };
    const qsizetype length = edit->document()->characterCount();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        deliver(key, typed);
        if (paint) QCoreApplication::processEvents();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (edit->document()->characterCount() != length) deliver(Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
    }
    if (edit->document()->characterCount() != length) state.SkipWithError("the body changed size");
}

struct Body {
    qsizetype bytes;
    const char* carrier;
    std::int16_t maxCharacters;
    bool enter = false; // Enter, splitting the last paragraph, in place of a character
};

// The real body box inside a main window, its counter and limit test working.
void BM_KeystrokeBodyBox(benchmark::State& state, Body body, bool paint) {
    QTemporaryDir dir;
    appdir::setOverride(dir.path());
    appState() = AppState{};
    auto* form = new MainWindow;
    form->start();
    appState().carrier = Carrier::fromText(QString::fromUtf8(body.carrier));
    appState().maxCharacters = body.maxCharacters;
    form->applyCaption();
    auto* bodyBox = form->findChild<BodyEdit*>(QStringLiteral("bodyBox"));
    bodyBox->setText(bodyBelow(body.bytes));
    bodyBox->moveCursor(QTextCursor::End);
    form->show();
    bodyBox->setFocus();
    QCoreApplication::processEvents();
    state.counters["count"] = double(bodyBox->measuredCount());
    keystrokes(state, bodyBox, paint, body.enter);
    form->close();
    form->deleteLater();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    appdir::setOverride(QString());
}

// The same keystroke in a bare editor of the same size, font and text, with nothing connected.
void BM_KeystrokeBareEditor(benchmark::State& state, Body body, bool paint) {
    QPlainTextEdit edit;
    edit.setFont(fonts::japanese(12));
    edit.resize(418, 145);
    edit.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit.setPlainText(crlfToEditor(bodyBelow(body.bytes)));
    edit.moveCursor(QTextCursor::End);
    edit.show();
    edit.setFocus();
    QCoreApplication::processEvents();
    keystrokes(state, &edit, paint, body.enter);
}

// Largest preset: J-SKY, 6,000 bytes, a keystroke that is accepted. A 1 MiB body is past every
// limit, so there the accepted keystroke is the unlimited one (recount only) and the limited one
// is refused (test only).
const Body preset{6000, "J-SKY", 3000};
const Body large{oneMiB, "NoLimit", 250};
const Body largeLimited{oneMiB, "J-SKY", 3000};
// Enter adds a paragraph; the count follows it by difference, whatever the number of paragraphs.
const Body largeEnter{oneMiB, "NoLimit", 250, true};
const Body hugeEnter{16 * oneMiB, "NoLimit", 250, true};

#define KEYSTROKE(name, fn, body, paint)                                                           \
    BENCHMARK_CAPTURE(fn, name, body, paint)                                                       \
        ->UseManualTime()                                                                          \
        ->Unit(benchmark::kMicrosecond)                                                            \
        ->Repetitions(7)                                                                           \
        ->ReportAggregatesOnly(true)

KEYSTROKE(preset6000, BM_KeystrokeBodyBox, preset, false);
KEYSTROKE(preset6000, BM_KeystrokeBareEditor, preset, false);
KEYSTROKE(preset6000_paint, BM_KeystrokeBodyBox, preset, true);
KEYSTROKE(preset6000_paint, BM_KeystrokeBareEditor, preset, true);
KEYSTROKE(large1MiB, BM_KeystrokeBodyBox, large, false);
KEYSTROKE(large1MiB_limited, BM_KeystrokeBodyBox, largeLimited, false);
KEYSTROKE(large1MiB, BM_KeystrokeBareEditor, large, false);
KEYSTROKE(large1MiB_paint, BM_KeystrokeBodyBox, large, true);
KEYSTROKE(large1MiB_paint, BM_KeystrokeBareEditor, large, true);
KEYSTROKE(enter1MiB, BM_KeystrokeBodyBox, largeEnter, false);
KEYSTROKE(enter1MiB, BM_KeystrokeBareEditor, largeEnter, false);
KEYSTROKE(enter16MiB, BM_KeystrokeBodyBox, hugeEnter, false);
KEYSTROKE(enter16MiB, BM_KeystrokeBareEditor, hugeEnter, false);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    program::prepareApplication();
    ui::setBeepHook([] {});
    ui::setMessageBoxHook([](const QString&, const QString&) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
