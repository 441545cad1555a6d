// A folder of Korinto's own, as a user has it: the program copied in with the files a case needs,
// put back as it was after every run.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <string>

namespace benchfolder {

// The program under test: $KORINTO_PROGRAM when set (to measure another build), else the one
// built beside the benchmarks.
inline QString korintoProgram() {
    const QString given = qEnvironmentVariable("KORINTO_PROGRAM");
    return given.isEmpty() ? QStringLiteral(KORINTO_PROGRAM) : given;
}

class ProgramFolder {
public:
    // files: name and bytes of each file the folder starts with.
    explicit ProgramFolder(QMap<QString, QByteArray> files = {})
        : files_(std::move(files)) {
        ok_ = dir_.isValid() && QFile::copy(korintoProgram(), program());
        for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
            QFile f(dir_.filePath(it.key()));
            ok_ = ok_ && f.open(QIODevice::WriteOnly) && f.write(*it) == it->size();
        }
    }
    bool ok() const { return ok_; }
    QString program() const { return dir_.filePath(QStringLiteral("korinto")); }
    std::string programPath() const { return program().toStdString(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }

    // Takes away what a run left (settings, body) and puts back a file it changed.
    void reset() {
        const QDir dir(dir_.path());
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (name == QLatin1String("korinto")) continue;
            if (!files_.contains(name)) {
                QFile::remove(dir.filePath(name));
                continue;
            }
            QFile f(dir.filePath(name));
            if (f.size() == files_[name].size()) continue;
            if (f.open(QIODevice::WriteOnly)) f.write(files_[name]);
        }
    }

private:
    QTemporaryDir dir_;
    QMap<QString, QByteArray> files_;
    bool ok_ = false;
};

} // namespace benchfolder
