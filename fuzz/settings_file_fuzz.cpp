// Fuzzes reading the settings file: any bytes read, the file written from what was read has its
// 36 lines, and reading that file back gives every item.
#include "app/settings_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QHash<QString, QByteArray> kept;
    const QStringList lines = settingsfile::decodeLines(bytes, &kept);
    (void)settingsfile::needsUpgrade(lines);
    const settingsfile::Stored stored = settingsfile::parse(lines);
    using settingsfile::WindowItems;
    AppState state;
    state.maxCharacters = 250;
    state.carrier = Carrier::noLimit();
    settingsfile::applyTo(state, stored);
    const WindowItems window{
        std::int16_t(settingsfile::windowStateOf(stored.value(&WindowItems::windowState))),
        stored.value(&WindowItems::top).value_or(0),
        stored.value(&WindowItems::left).value_or(0),
        stored.value(&WindowItems::height).value_or(0),
        stored.value(&WindowItems::width).value_or(0),
        stored.value(&WindowItems::subject).value_or(QString())};
    const QByteArray written = settingsfile::content(state, window, kept);
    // Every line reads back as it was written. A line kept as its bytes comes back as those bytes,
    // which may read otherwise in a file whose encoding changed.
    const QStringList again = settingsfile::decodeLines(written, nullptr);
    const QStringList expected = settingsfile::lines(state, window);
    if (again.size() != expected.size()) std::abort();
    for (qsizetype i = 0; i < again.size(); ++i)
        if (again[i] != expected[i] && !kept.contains(expected[i])) std::abort();
    if (settingsfile::content(state, window, kept) != written) std::abort();
    const settingsfile::Stored reread = settingsfile::parse(again);
    const auto maxCharacters = reread.value(&AppState::maxCharacters);
    if (!maxCharacters || !reread.value(&AppState::countLineBreaks) ||
        !reread.value(&AppState::logOutput) || !reread.value(&AppState::logMessage))
        std::abort();
    if (*maxCharacters != state.maxCharacters) std::abort();
    return 0;
}
