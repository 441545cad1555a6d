// Reading, writing and upgrading the settings file.
#include "app/settings_file.h"

#include "app/saving.h"
#include "platform/conversions.h"
#include "platform/text_file.h"

#include <array>
#include <tuple>
#include <type_traits>

namespace settingsfile {
namespace {

constexpr std::int16_t maxCharactersLimit = 16383;
constexpr int previousLineCount = 26;

// How a value line turns into a field and back.
template <typename T> struct Conversion {
    std::optional<T> (*read)(QStringView line);
    QString (*write)(const T& value);
};

template <typename T> QString numberText(const T& value) {
    return QString::number(value);
}

constexpr Conversion<QString> text{
    [](QStringView line) { return std::optional(line.toString()); },
    [](const QString& value) { return value; },
};
constexpr Conversion<std::int16_t> number16{convert::toInt16, numberText<std::int16_t>};
constexpr Conversion<std::int32_t> number32{convert::toInt32, numberText<std::int32_t>};
// "True" or "False" in any letter case, or a number.
constexpr Conversion<bool> flag{
    convert::toBoolean,
    [](const bool& value) { return QString::fromLatin1(convert::booleanText(value)); },
};
constexpr Conversion<Carrier> carrier{
    [](QStringView line) { return std::optional(Carrier::fromText(line.toString())); },
    [](const Carrier& value) { return value.text(); },
};
constexpr Conversion<std::int16_t> characterLimit{
    [](QStringView line) {
        const auto limit = convert::toInt16(line);
        return limit && *limit >= 0 && *limit <= maxCharactersLimit ? limit : std::nullopt;
    },
    numberText<std::int16_t>,
};

// One item of the file: its key on one line and its value on the next.
template <typename O, typename T> struct Row {
    using Owner = O;
    int line; // of the value, counted from 1 as the layout is given; the key is on the line before
    const char* key;
    T Owner::*field;
    Conversion<T> conversion;
};
// Spelt out for compilers without deduction for aggregates.
template <typename O, typename T> Row(int, const char*, T O::*, Conversion<T>) -> Row<O, T>;

// The file after its title line and a blank line. The log parts are 1 or 0, kept as numbers.
constexpr std::tuple rows{
    // clang-format off
    Row{ 4, "[WindowState]",  &WindowItems::windowState,   number16},
    Row{ 6, "[Top]",          &WindowItems::top,           number32},
    Row{ 8, "[Left]",         &WindowItems::left,          number32},
    Row{10, "[Height]",       &WindowItems::height,        number32},
    Row{12, "[Width]",        &WindowItems::width,         number32},
    Row{14, "[Terminal]",     &AppState::carrier,          carrier},
    Row{16, "[intMaxString]", &AppState::maxCharacters,    characterLimit},
    Row{18, "[Enter]",        &AppState::countLineBreaks,  flag},
    Row{20, "[SMTP Server]",  &AppState::smtpServer,       text},
    Row{22, "[Mail Address]", &AppState::mailAddress,      text},
    Row{24, "[Name]",         &AppState::senderName,       text},
    Row{26, "[Mail Subject]", &WindowItems::subject,       text},
    Row{28, "[Log Output]",   &AppState::logOutput,        flag},
    Row{30, "[Log Date]",     &AppState::logDate,          number16},
    Row{32, "[Log Address]",  &AppState::logAddress,       number16},
    Row{34, "[Log Subject]",  &AppState::logSubject,       number16},
    Row{36, "[Log Message]",  &AppState::logMessage,       number16},
    // clang-format on
};

template <typename Visit> constexpr void forEachRow(Visit visit) {
    std::apply([&](const auto&... row) { (visit(row), ...); }, rows);
}

// Every line of the layout holds exactly one thing: the title, the blank line, or a row's key or
// value; so two rows never share a line and the last row ends the file.
constexpr bool everyLineUsedOnce() {
    std::array<int, lineCount + 1> uses{};
    uses[1] = uses[2] = 1;
    bool inLayout = true;
    forEachRow([&](const auto& row) {
        if (row.line < 4 || row.line > lineCount) {
            inLayout = false;
            return;
        }
        ++uses[row.line - 1];
        ++uses[row.line];
    });
    for (int line = 1; line <= lineCount; ++line)
        if (uses[line] != 1) return false;
    return inLayout;
}
static_assert(everyLineUsedOnce());

template <typename Owner> const Owner& ownerOf(const AppState& state, const WindowItems& window) {
    if constexpr (std::is_same_v<Owner, AppState>)
        return state;
    else
        return window;
}

} // namespace

template <typename Owner, typename T> std::optional<T> Stored::value(T Owner::*field) const {
    std::optional<T> out;
    forEachRow([&](const auto& row) {
        if constexpr (std::is_same_v<decltype(row.field), T Owner::*>) {
            if (row.field != field || row.line > lines_.size()) return;
            out = row.conversion.read(QStringView(lines_[row.line - 1]));
        }
    });
    return out;
}

// The items the program asks for.
template std::optional<std::int16_t> Stored::value(std::int16_t WindowItems::*) const;
template std::optional<std::int32_t> Stored::value(std::int32_t WindowItems::*) const;
template std::optional<QString> Stored::value(QString WindowItems::*) const;
template std::optional<Carrier> Stored::value(Carrier AppState::*) const;
template std::optional<std::int16_t> Stored::value(std::int16_t AppState::*) const;
template std::optional<bool> Stored::value(bool AppState::*) const;
template std::optional<QString> Stored::value(QString AppState::*) const;

Stored parse(const QStringList& lines) {
    return Stored(lines.mid(0, lineCount));
}

bool hasCurrentLayout(const QStringList& lines) {
    for (const QString& line : lines)
        if (line.contains(QLatin1String("[Log Output]"), Qt::CaseSensitive)) return true;
    return false;
}

bool needsUpgrade(const QStringList& lines) {
    return lines.size() >= previousLineCount && !hasCurrentLayout(lines);
}

QStringList logSection() {
    return lines(AppState(), WindowItems()).mid(previousLineCount);
}

QByteArray upgradeAppendix(const QByteArray& existing) {
    QByteArray out;
    if (!existing.isEmpty() && !existing.endsWith('\n') && !existing.endsWith('\r'))
        out.append("\r\n");
    out.append(textfile::encodeLines(logSection()));
    return out;
}

QStringList lines(const AppState& state, const WindowItems& window) {
    QStringList out(lineCount);
    out[0] = QStringLiteral("%1 ver %2.%3")
                 .arg(QString::fromLatin1(programTitle))
                 .arg(versionMajor)
                 .arg(versionMinor);
    forEachRow([&](const auto& row) {
        using Owner = typename std::decay_t<decltype(row)>::Owner;
        out[row.line - 2] = QString::fromLatin1(row.key);
        out[row.line - 1] = row.conversion.write(ownerOf<Owner>(state, window).*row.field);
    });
    return out;
}

QByteArray content(const AppState& state, const WindowItems& window,
                   const QHash<QString, QByteArray>& keptBytes) {
    const QStringList written = lines(state, window);
    // A kept line goes back as its own bytes, whatever the rest of the file is written in: they
    // are the user's, and the encoding is chosen for the text the program writes.
    using textfile::Encoding;
    Encoding encoding = Encoding::CodePage932;
    for (const QString& line : written)
        if (!keptBytes.contains(line) && textfile::encodingFor(line) == Encoding::Utf8)
            encoding = Encoding::Utf8;
    QByteArray out = textfile::preamble(encoding).toByteArray();
    for (const QString& line : written) {
        const auto kept = keptBytes.constFind(line);
        out.append(kept != keptBytes.cend() ? *kept : textfile::encode(line, encoding));
        out.append("\r\n");
    }
    return out;
}

QStringList decodeLines(QByteArrayView fileBytes, QHash<QString, QByteArray>* keptBytes) {
    // No byte of a double-byte character is a CR or an LF, in either encoding, so the bytes split
    // into lines exactly as their text does.
    const textfile::Encoding encoding = textfile::encodingOf(fileBytes);
    const QByteArrayView bytes = textfile::withoutPreamble(fileBytes);
    QStringList out;
    const auto addLine = [&](QByteArrayView line) {
        bool valid = true;
        QString text = textfile::decode(line, encoding, &valid);
        if (keptBytes && !valid) keptBytes->insert(text, line.toByteArray());
        out.append(std::move(text));
    };
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') continue;
        addLine(bytes.sliced(start, i - start));
        if (bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) addLine(bytes.sliced(start));
    return out;
}

std::int32_t boundSize(std::int32_t stored, std::int32_t minimum, std::int32_t available) {
    return qMax(minimum, qMin(stored, available));
}

void applyTo(AppState& state, const Stored& stored) {
    forEachRow([&](const auto& row) {
        using Owner = typename std::decay_t<decltype(row)>::Owner;
        if constexpr (std::is_same_v<Owner, AppState>) {
            if (const auto value = stored.value(row.field)) state.*row.field = *value;
        }
    });
}

int windowStateOf(std::optional<std::int16_t> stored) {
    if (stored && (*stored == 1 || *stored == 2)) return *stored;
    return 0;
}

namespace {

// One axis of a frame or a screen, wide enough for any stored edge plus any stored length.
struct Span {
    qint64 start, length;
    qint64 end() const { return start + length; }
};

// How far apart two spans lie: 0 when they overlap.
qint64 gap(Span a, Span b) {
    return qMax<qint64>(0, qMax(b.start - a.end(), a.start - b.end()));
}

qint64 overlap(Span a, Span b) {
    return qMax<qint64>(0, qMin(a.end(), b.end()) - qMax(a.start, b.start));
}

// The span cut to the screen's length and moved as little as it takes to lie inside it.
Span within(Span span, Span screen) {
    const qint64 length = qMin(span.length, screen.length);
    return {qBound(screen.start, span.start, screen.end() - length), length};
}

} // namespace

Placement placeOnScreens(const Placement& frame, const QList<QRect>& screens) {
    const Span across{frame.left, qMax(0, frame.width)};
    const Span down{frame.top, qMax(0, frame.height)};
    const QRect* nearest = nullptr;
    double nearestDistance = 0;
    qint64 nearestOverlap = 0;
    for (const QRect& screen : screens) {
        if (screen.isEmpty()) continue;
        const Span screenAcross{screen.left(), screen.width()};
        const Span screenDown{screen.top(), screen.height()};
        if (overlap({across.start, 1}, screenAcross) && overlap({down.start, 1}, screenDown))
            return frame;
        const qint64 dx = gap(across, screenAcross), dy = gap(down, screenDown);
        const double distance = double(dx) * double(dx) + double(dy) * double(dy);
        const qint64 shown = overlap(across, screenAcross) * overlap(down, screenDown);
        // Among screens equally near, the one that already shows most of the frame.
        if (!nearest || distance < nearestDistance ||
            (distance == nearestDistance && shown > nearestOverlap)) {
            nearest = &screen;
            nearestDistance = distance;
            nearestOverlap = shown;
        }
    }
    if (!nearest) return frame;
    const Span placedAcross = within(across, {nearest->left(), nearest->width()});
    const Span placedDown = within(down, {nearest->top(), nearest->height()});
    return {std::int32_t(placedDown.start), std::int32_t(placedAcross.start),
            std::int32_t(placedDown.length), std::int32_t(placedAcross.length)};
}

std::optional<Stored> read(const QString& path) {
    const auto bytes = readKeptFile(path, maxFileSize);
    if (!bytes) return std::nullopt;
    QHash<QString, QByteArray> kept;
    QStringList fileLines = decodeLines(*bytes, &kept);
    if (needsUpgrade(fileLines)) {
        // Nothing is reported at start-up; a file that cannot take the section still reads.
        textfile::append(path, upgradeAppendix(*bytes));
        fileLines.append(logSection());
    }
    Stored stored = parse(fileLines);
    stored.keptBytes = std::move(kept);
    return stored;
}

} // namespace settingsfile
