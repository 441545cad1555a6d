// Reading, writing and upgrading the settings file.
#include "app/settings_file.h"

#include "app/saving.h"
#include "platform/codepage.h"
#include "platform/conversions.h"
#include "platform/text_file.h"

namespace settingsfile {
namespace {

constexpr std::int16_t maxCharactersLimit = 16383;
constexpr int previousLineCount = 26;

// The value line of a pair: line numbers count from 1, as the file's layout is given.
std::optional<QStringView> valueLine(const QStringList& lines, int number) {
    if (number > lines.size()) return std::nullopt;
    return QStringView(lines[number - 1]);
}

template <typename Convert>
auto convertLine(const QStringList& lines, int number, Convert convert)
    -> decltype(convert(QStringView())) {
    const auto line = valueLine(lines, number);
    if (!line) return std::nullopt;
    return convert(*line);
}

std::optional<QString> textLine(const QStringList& lines, int number) {
    const auto line = valueLine(lines, number);
    if (!line) return std::nullopt;
    return line->toString();
}

std::optional<std::int16_t> int16Line(const QStringList& lines, int number) {
    return convertLine(lines, number, convert::toInt16);
}
std::optional<std::int32_t> int32Line(const QStringList& lines, int number) {
    return convertLine(lines, number, convert::toInt32);
}
std::optional<bool> boolLine(const QStringList& lines, int number) {
    return convertLine(lines, number, convert::toBoolean);
}

template <typename T> void keepUnlessEmpty(T& field, const std::optional<T>& value) {
    if (value) field = *value;
}

} // namespace

Stored parse(const QStringList& lines) {
    Stored s;
    s.windowState = int16Line(lines, 4);
    s.top = int32Line(lines, 6);
    s.left = int32Line(lines, 8);
    s.height = int32Line(lines, 10);
    s.width = int32Line(lines, 12);
    s.carrier = convertLine(lines, 14, [](QStringView line) {
        return std::optional(Carrier::fromText(line.toString()));
    });
    s.maxCharacters = int16Line(lines, 16);
    s.countLineBreaks = boolLine(lines, 18);
    s.smtpServer = textLine(lines, 20);
    s.mailAddress = textLine(lines, 22);
    s.senderName = textLine(lines, 24);
    s.subject = textLine(lines, 26);
    s.logOutput = boolLine(lines, 28);
    s.logDate = int16Line(lines, 30);
    s.logAddress = int16Line(lines, 32);
    s.logSubject = int16Line(lines, 34);
    s.logMessage = int16Line(lines, 36);
    return s;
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
    return {QStringLiteral("[Log Output]"),  QStringLiteral("False"),
            QStringLiteral("[Log Date]"),    QStringLiteral("0"),
            QStringLiteral("[Log Address]"), QStringLiteral("0"),
            QStringLiteral("[Log Subject]"), QStringLiteral("0"),
            QStringLiteral("[Log Message]"), QStringLiteral("0")};
}

QByteArray upgradeAppendix(const QByteArray& existing) {
    QByteArray out;
    if (!existing.isEmpty() && !existing.endsWith('\n') && !existing.endsWith('\r'))
        out.append("\r\n");
    out.append(textfile::encodeLines(logSection()));
    return out;
}

QStringList lines(const Record& r) {
    const auto number = [](auto value) { return QString::number(value); };
    const auto boolean = [](bool value) {
        return QString::fromLatin1(convert::booleanText(value));
    };
    return {
        QStringLiteral("%1 ver %2.%3")
            .arg(QString::fromLatin1(programTitle))
            .arg(versionMajor)
            .arg(versionMinor),
        QString(),
        // Key and value, one pair a line.
        // clang-format off
        QStringLiteral("[WindowState]"),   number(r.windowState),
        QStringLiteral("[Top]"),           number(r.placement.top),
        QStringLiteral("[Left]"),          number(r.placement.left),
        QStringLiteral("[Height]"),        number(r.placement.height),
        QStringLiteral("[Width]"),         number(r.placement.width),
        QStringLiteral("[Terminal]"),      r.carrier.text(),
        QStringLiteral("[intMaxString]"),  number(r.maxCharacters),
        QStringLiteral("[Enter]"),         boolean(r.countLineBreaks),
        QStringLiteral("[SMTP Server]"),   r.smtpServer,
        QStringLiteral("[Mail Address]"),  r.mailAddress,
        QStringLiteral("[Name]"),          r.senderName,
        QStringLiteral("[Mail Subject]"),  r.subject,
        QStringLiteral("[Log Output]"),    boolean(r.logOutput),
        QStringLiteral("[Log Date]"),      number(r.logDate),
        QStringLiteral("[Log Address]"),   number(r.logAddress),
        QStringLiteral("[Log Subject]"),   number(r.logSubject),
        QStringLiteral("[Log Message]"),   number(r.logMessage),
        // clang-format on
    };
}

QByteArray content(const Record& record, const QHash<QString, QByteArray>& keptBytes) {
    if (keptBytes.isEmpty()) return textfile::encodeLines(lines(record));
    QByteArray out;
    for (const QString& line : lines(record)) {
        const auto kept = keptBytes.constFind(line);
        out.append(kept != keptBytes.cend() ? *kept : cp932::encode(line));
        out.append("\r\n");
    }
    return out;
}

QStringList decodeLines(QByteArrayView bytes, QHash<QString, QByteArray>* keptBytes) {
    // No byte of a double-byte character is a CR or an LF, so the bytes split into lines exactly
    // as their text does.
    QStringList out;
    const auto addLine = [&](QByteArrayView line) {
        QString text = cp932::decode(line);
        if (keptBytes && text.contains(QChar(0xFFFD))) keptBytes->insert(text, line.toByteArray());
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

void applyTo(AppState& state, const Stored& s) {
    keepUnlessEmpty(state.carrier, s.carrier);
    if (s.maxCharacters && *s.maxCharacters >= 0 && *s.maxCharacters <= maxCharactersLimit)
        state.maxCharacters = *s.maxCharacters;
    keepUnlessEmpty(state.countLineBreaks, s.countLineBreaks);
    keepUnlessEmpty(state.smtpServer, s.smtpServer);
    keepUnlessEmpty(state.mailAddress, s.mailAddress);
    keepUnlessEmpty(state.senderName, s.senderName);
    keepUnlessEmpty(state.logOutput, s.logOutput);
    keepUnlessEmpty(state.logDate, s.logDate);
    keepUnlessEmpty(state.logAddress, s.logAddress);
    keepUnlessEmpty(state.logSubject, s.logSubject);
    keepUnlessEmpty(state.logMessage, s.logMessage);
}

Record recordFrom(const AppState& state, const QString& subject, std::int16_t windowState,
                  const Placement& placement) {
    Record r;
    r.windowState = windowState;
    r.placement = placement;
    r.carrier = state.carrier;
    r.maxCharacters = state.maxCharacters;
    r.countLineBreaks = state.countLineBreaks;
    r.smtpServer = state.smtpServer;
    r.mailAddress = state.mailAddress;
    r.senderName = state.senderName;
    r.subject = subject;
    r.logOutput = state.logOutput;
    r.logDate = state.logDate;
    r.logAddress = state.logAddress;
    r.logSubject = state.logSubject;
    r.logMessage = state.logMessage;
    return r;
}

int windowStateOf(std::optional<std::int16_t> stored) {
    if (stored && (*stored == 1 || *stored == 2)) return *stored;
    return 0;
}

std::int32_t clampEdge(std::int32_t edge, std::int32_t screenSize) {
    return edge < 0 || edge > screenSize ? 0 : edge;
}

std::optional<Stored> read(const QString& path) {
    const auto bytes = readKeptFile(path);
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
