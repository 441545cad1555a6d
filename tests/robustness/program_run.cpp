// Starting the real program and preparing and inspecting its folder.
#include "program_run.h"

#include "support/test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <csignal>

namespace robustness {

// Sets up a folder with a copy of the program and its data files, runs the copy as a child process
// and inspects what it leaves. settings, body and addressBook each return a pair: bytes for
// writeFile to put in place, and the bytes readFile should give back after the shut-down. A run
// needs the order installProgram, files, start, waitForQuitHandlers and then the signal, because a
// SIGTERM sent before its handler exists kills the process by default. readFile returns nothing
// for a file it can't open, which keeps a missing file distinct from an empty one.
std::optional<QByteArray> readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

// QFile buffers, so write can report the full count before the bytes reach the system; flush
// brings such a failure into the result.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size() &&
           f.flush();
}

Variant settings() {
    const QString values[][2] = {
        {"[WindowState]", " 0 "},
        {"[Top]", " 1500 "},
        {"[Left]", " 3000 "},
        {"[Height]", " 4800 "},
        {"[Width]", " 7200 "},
        {"[Terminal]", "i-mode"},
        {"[intMaxString]", " 250 "},
        {"[Enter]", "true"},
        {"[SMTP Server]", "smtp.example.jp"},
        {"[Mail Address]", "me@example.jp"},
        {"[Name]", "山田 太郎"},
        {"[Mail Subject]", "件名ｱｲｳ〜"},
        {"[Log Output]", "false"},
        {"[Log Date]", " 1 "},
        {"[Log Address]", "0"},
        {"[Log Subject]", " 1"},
        {"[Log Message]", "0 "},
    };
    QString hand = QStringLiteral("Korinto ver 3.0\r\n\r\n");
    QString rewritten = QStringLiteral("Korinto ver 3.1\r\n\r\n");
    for (const auto& [key, value] : values) {
        hand += key + "\r\n" + value + "\r\n";
        // " 1500 " comes back as "1500", "true" as "True", and "i-mode" unchanged.
        QString canonical = value.trimmed();
        if (canonical == u"true") canonical = QStringLiteral("True");
        if (canonical == u"false") canonical = QStringLiteral("False");
        rewritten += key + "\r\n" + canonical + "\r\n";
    }
    return {sjis(hand), sjis(rewritten)};
}

// With 0 lines the first text is just the two empty lines and the second is empty.
Variant body(int lines) {
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("本文%1行目 ｶﾅ〜①髙 text\r\n").arg(i, 5, 10, QLatin1Char('0'));
    // The last line's CR LF is the one the file adds after the body, so it comes back as it was.
    return {sjis("\r\n\r\n" + text), sjis(text)};
}

Variant addressBook(int entries) {
    QString hand, rewritten;
    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("山田 太郎%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString address = QStringLiteral("taro%1@example.jp").arg(i, 5, 10, QLatin1Char('0'));
        // Only the outer blanks and the missing quotes differ between the two texts; the blank
        // inside the name stays in both.
        hand += " " + name + " , " + address + " \r\n";
        rewritten += "\"" + name + "\",\"" + address + "\"\r\n";
    }
    return {sjis(hand), sjis(rewritten)};
}

std::optional<QString> installProgram(const QString& folder) {
    // QFile::copy doesn't overwrite, so a second install into the same folder returns nothing.
    const QString exe = QDir(folder).filePath("korinto");
    if (!QFile::copy(KORINTO_EXE, exe)) return std::nullopt;
    return exe;
}

bool start(QProcess& process, const QString& exe, const QProcessEnvironment& env) {
    process.setWorkingDirectory(QDir::rootPath());
    process.setProcessEnvironment(env);
    process.start(exe, {});
    // True means the process exists, not that it handles signals yet.
    return process.waitForStarted(10000);
}

namespace {
bool catchesSigterm(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith("SigCgt:")) continue;
        bool ok = false;
        // Signal n is bit n-1 of this hexadecimal mask: SIGTERM is 15, so its bit is 0x4000.
        const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
        return ok && (mask & (1ull << (SIGTERM - 1)));
    }
    return false;
}
} // namespace

bool waitForQuitHandlers(QProcess& process, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    while (process.state() == QProcess::Running && waited.elapsed() < timeoutMs) {
        if (catchesSigterm(process.processId())) return true;
        QThread::usleep(500);
    }
    return false;
}

QStringList otherEntries(const QString& folder, const QStringList& known) {
    QStringList out;
    // Without Hidden and System, dot files and broken links would be missed.
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                      QDir::Hidden | QDir::System))
        if (!known.contains(name)) out.append(name);
    return out;
}

bool isInterruptedSave(const QString& name) {
    // "korinto.ini.Ab12Cd" matches; "korinto.ini" and "korinto.ini.bak" don't.
    static const QRegularExpression pattern(
        QStringLiteral("^(korinto\\.ini|korinto\\.dat|address1\\.dat)\\.[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

} // namespace robustness
