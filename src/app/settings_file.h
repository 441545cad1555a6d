// The settings file korinto.ini: its 36 lines, read by position, and the upgrade of the old layout.
#pragma once

#include "app/app_state.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace settingsfile {

inline constexpr int lineCount = 36;

// The main window's outer placement in twips.
struct Placement {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The main window's own items in the file.
struct WindowItems {
    std::int16_t windowState = 0; // 0 normal, 1 minimised, 2 maximised
    // The outer placement of the normal state, in twips.
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    QString subject;
};

// What a file yields, item by item: each item is a field of the shared record or of the main
// window's items, and is asked for by its member.
class Stored {
public:
    explicit Stored(QStringList lines = {})
        : lines_(std::move(lines)) {}

    // Empty where the item's line is missing or does not convert, so that item keeps its
    // start-up value.
    template <typename Owner, typename T> std::optional<T> value(T Owner::*field) const;

    // The file's own bytes of each line that does not decode in the file's encoding, by the text
    // it reads as: a value left as it was is written back byte for byte.
    QHash<QString, QByteArray> keptBytes;

private:
    QStringList lines_;
};

// The values of a file's lines, taken by position; key lines and lines past 36 are not read.
Stored parse(const QStringList& lines);

// A file holds the current layout when any of its lines contains "[Log Output]".
bool hasCurrentLayout(const QStringList& lines);

// A file without the log section is of the previous layout when it has that layout's 26 lines;
// a shorter one is cut short, and a section appended to it would land on the wrong lines.
bool needsUpgrade(const QStringList& lines);

// The ten lines that bring a file of the previous layout up to date, logging off.
QStringList logSection();

// The bytes to append to a file of the previous layout. A last line without its line end gets a
// CR LF first, so the section starts on a line of its own.
QByteArray upgradeAppendix(const QByteArray& existing);

// The 36 lines, and the file's bytes with CR LF: code page 932, or UTF-8 after a byte-order mark
// when a line needs it. A line that reads as one of the kept lines is written as that line's own
// bytes.
QStringList lines(const AppState& state, const WindowItems& window);
QByteArray content(const AppState& state, const WindowItems& window,
                   const QHash<QString, QByteArray>& keptBytes = {});

// The shared record's settings from what a file gave; a limit outside 0 to 16383 keeps the
// current one.
void applyTo(AppState& state, const Stored& stored);

// 0 normal, 1 minimised, 2 maximised; anything else, or nothing, opens normal.
int windowStateOf(std::optional<std::int16_t> stored);

// A stored height or width made to fit: at least the window's minimum and at most the desktop's
// available size, so the window always shows whole on a screen (both in twips).
std::int32_t boundSize(std::int32_t stored, std::int32_t minimum, std::int32_t available);

// The file's lines, each decoded on its own (UTF-8 after a byte-order mark, code page 932
// otherwise), with the bytes of those that do not decode kept by their text.
QStringList decodeLines(QByteArrayView fileBytes, QHash<QString, QByteArray>* keptBytes);

// Where a stored outer frame comes up, given the screens' available areas (all in twips). A frame
// whose top-left corner lies on one of them stays as stored: the user can reach its title bar.
// Any other frame is brought whole onto the nearest screen, cut to that screen's size where it is
// larger, and moved no further than it must. Without screens the frame stays.
Placement placeOnScreens(const Placement& frame, const QList<QRect>& screens);

// The largest settings file read: 16 MiB, far beyond what the program writes (each text field
// holds at most 32767 characters) yet room for a hand-edited one gone wrong, which still reads
// what it can. Reading takes about 4 times the file's size in memory; a larger file is reported
// as unreadable and left alone.
inline constexpr qint64 maxFileSize = qint64(16) << 20;

// Reads the file at path: nothing when it does not exist, cannot be read or is too large. A file of
// the previous layout gets its log section appended on disk first; the values come from the
// upgraded lines even when the append fails.
std::optional<Stored> read(const QString& path);

} // namespace settingsfile
