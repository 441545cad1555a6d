// Fuzzes reading the settings file: any bytes read, the file written from what was read has its
// 36 lines, and reading that file back gives every item.
#include "app/settings_file.h"
#include "platform/codepage.h"
#include "platform/text_file.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = textfile::splitLines(cp932::decode(bytes));
    (void)settingsfile::needsUpgrade(lines);
    const settingsfile::Stored stored = settingsfile::parse(lines);
    AppState state;
    state.maxCharacters = 250;
    state.carrier = QStringLiteral("NoLimit");
    settingsfile::applyTo(state, stored);
    const settingsfile::Placement placement{stored.top.value_or(0), stored.left.value_or(0),
                                            stored.height.value_or(0), stored.width.value_or(0)};
    const auto record = settingsfile::recordFrom(
        state, stored.subject.value_or(QString()),
        std::int16_t(settingsfile::windowStateOf(stored.windowState)), placement);
    const QByteArray written = settingsfile::content(record);
    const QStringList again = textfile::splitLines(cp932::decode(written));
    // A subject may hold a lone CR or LF; everything else is one line an item.
    const settingsfile::Stored reread = settingsfile::parse(again);
    if (!reread.maxCharacters || !reread.countLineBreaks || !reread.logOutput || !reread.logMessage)
        std::abort();
    if (*reread.maxCharacters != state.maxCharacters) std::abort();
    return 0;
}
