// Running the real program from a folder of its own, the files it is given, and what it leaves.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

class QProcess;

namespace robustness {

// The program's three saved files, in the order its shut-down writes them.
inline const QStringList savedFiles = {"korinto.ini", "korinto.dat", "address1.dat"};

std::optional<QByteArray> readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);

// A file as the test hands it to the program, and as the program's shut-down writes it back.
struct Variant {
    QByteArray handWritten;
    QByteArray rewritten;
};
// A file the shut-down leaves as it is, such as the book of a run that never opened it.
inline Variant unopened(Variant v) {
    v.rewritten = v.handWritten;
    return v;
}
// A settings file with blanks around its numbers and Booleans in lower case.
Variant settings();
// A body of the given number of lines behind two empty lines, which the restore drops.
Variant body(int lines);
// An address book of unquoted fields with blanks around them.
Variant addressBook(int entries);

// Copies the built program into the folder; the path of the copy, or nothing.
std::optional<QString> installProgram(const QString& folder);

// Starts the program from the root folder, so that it must find its files by itself.
bool start(QProcess& process, const QString& exe, const QProcessEnvironment& env);

// Waits until the process catches SIGTERM (from then on SIGTERM runs the program's own shut-down);
// false when it ended or the time ran out first.
bool waitForQuitHandlers(QProcess& process, int timeoutMs);

// The folder's entries other than the given names.
QStringList otherEntries(const QString& folder, const QStringList& known);

// Whether a name is that of the temporary file an interrupted atomic save of one of the saved
// files leaves: the program never reads such a file.
bool isInterruptedSave(const QString& name);

} // namespace robustness
