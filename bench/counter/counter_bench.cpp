// The byte counter's speed: counting a large body against converting it with iconv and against
// one table lookup per code unit, in alternated pairs; and one keystroke in the real body box
// against the same keystroke in a bare QPlainTextEdit.
#include "app/app_state.h"
#include "app/main_window.h"
#include "counter/body_edit.h"
#include "counter/byte_count.h"
#include "platform/app_dir.h"
#include "platform/codepage.h"
#include "platform/fonts.h"
#include "platform/ui_services.h"
#include "program.h"
#include "support/pairs.h"
#include "support/sample_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <iconv.h>
#include <vector>

namespace {

constexpr qsizetype oneMiB = 1024 * 1024;

using benchtext::bodyBelow;
using benchtext::mixedBody;

// Converting with iconv, the way a count without tables of its own would go: one converter
// opened once and one output buffer reused from one count to the next, so that the yardstick
// pays for the conversion alone. The editor's line breaks, which the count leaves out, cut the
// text into paragraphs converted one by one (a converter that stops at each of them and starts
// again costs a hundred times more); within a paragraph a code unit without a form is written as
// one "?" and the conversion resumes after it, as cp932::encode does.
class IconvCount {
public:
    IconvCount()
        : cd_(iconv_open("CP932", "UTF-16LE")) {}
    ~IconvCount() {
        if (ok()) iconv_close(cd_);
    }
    IconvCount(const IconvCount&) = delete;
    IconvCount& operator=(const IconvCount&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    qsizetype operator()(QStringView text) {
        const size_t room = size_t(text.size()) * 2 + 16;
        if (out_.size() < room) out_.resize(room);
        const char16_t* p = text.utf16();
        const qsizetype n = text.size();
        qsizetype bytes = 0;
        for (qsizetype from = 0; from <= n;) {
            qsizetype to = from;
            while (to < n && p[to] != 0x2029 && p[to] != 0x2028)
                ++to;
            bytes += convert(p + from, to - from);
            from = to + 1;
        }
        return bytes;
    }

private:
    qsizetype convert(const char16_t* units, qsizetype length) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(reinterpret_cast<const char*>(units));
        size_t inLeft = size_t(length) * 2;
        char* out = out_.data();
        size_t outLeft = out_.size();
        qsizetype unwritable = 0;
        while (inLeft > 0) {
            if (iconv(cd_, &in, &inLeft, &out, &outLeft) != size_t(-1)) break;
            const auto* at = reinterpret_cast<const char16_t*>(in);
            const bool pair =
                (at[0] & 0xFC00) == 0xD800 && inLeft >= 4 && (at[1] & 0xFC00) == 0xDC00;
            const size_t skipped = pair ? 4 : 2;
            in += skipped;
            inLeft -= skipped;
            ++unwritable;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return qsizetype(out_.size() - outLeft) + unwritable;
    }

private:
    iconv_t cd_;
    std::vector<char> out_;
};

// The memory bound: one lookup in a table of each unit's bytes and one addition per code unit,
// nothing else. The table is filled before any count, from the same converter.
class LookupCount {
public:
    LookupCount() {
        for (char32_t u = 0; u < 0x10000; ++u)
            bytes_[u] = std::uint8_t(cp932::codePointLength(u));
    }
    qsizetype operator()(QStringView text) const {
        const char16_t* p = text.utf16();
        qsizetype sum = 0;
        for (qsizetype i = 0, n = text.size(); i < n; ++i)
            sum += bytes_[p[i]];
        return sum;
    }

private:
    std::array<std::uint8_t, 0x10000> bytes_;
};

// One measurement: the median of a few counts timed one by one, so that a count the machine
// interrupted does not decide the figure.
template <typename Count> double microsecondsPerCount(Count&& count, QStringView text) {
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(count(text));
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    return benchpairs::median(std::move(times));
}

// The count the program makes, against iconv and against the lookup loop, in alternated pairs.
// The program counts its editor's text (editorCount for each paragraph and for the text around
// a keystroke, editorByteCount for a range and a recount); text with CR LF line breaks goes
// through editorCount too, which counts a CR and an LF one byte each.
bool compareCounts() {
    IconvCount iconvCount;
    if (!iconvCount.ok()) return false;
    const LookupCount lookupCount;
    const QString crlf = mixedBody(oneMiB);
    const QString editor = crlfToEditor(crlf).replace(u'\n', QChar(0x2029));
    const auto crlfCount = [](QStringView text) { return editorCount(text).bytes; };
    const auto editorCountOf = [](QStringView text) { return editorByteCount(text, false); };
    // Untimed: each side fills what it fills the first time it meets a unit.
    crlfCount(crlf);
    editorCountOf(editor);
    iconvCount(crlf);
    iconvCount(editor);

    struct Line {
        const char* label;
        const QString* text;
        bool againstIconv;
    };
    const Line lines[] = {
        {"count 1 MiB, CR LF text (editorCount)", &crlf, true},
        {"count 1 MiB, CR LF text (editorCount)", &crlf, false},
        {"count 1 MiB, editor text (editorByteCount)", &editor, true},
        {"count 1 MiB, editor text (editorByteCount)", &editor, false},
    };
    const int pairs = benchpairs::pairCount(31);
    bool allOk = true;
    for (const Line& line : lines) {
        const bool ofCrlf = line.text == &crlf;
        allOk &= benchpairs::compare(
            line.label, "us", pairs,
            [&](bool ofKorinto) {
                if (ofKorinto)
                    return ofCrlf ? microsecondsPerCount(crlfCount, *line.text)
                                  : microsecondsPerCount(editorCountOf, *line.text);
                return line.againstIconv ? microsecondsPerCount(iconvCount, *line.text)
                                         : microsecondsPerCount(lookupCount, *line.text);
            },
            line.againstIconv ? "iconv" : "lookup");
    }
    return allOk;
}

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
    const bool counted = compareCounts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return counted ? 0 : 1;
}
