// The options --help, --version and --install-desktop-entry, and the check for a display.
#include "command_line.h"

#include "app/app_state.h"
#include "platform/desktop_entry.h"
#include "platform/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <unistd.h>

namespace commandline {
namespace {

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The executable's path as the system spells it: Qt gives no path at all for a name that is not
// UTF-8.
QByteArray executableBytes() {
    QByteArray target(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", target.data(), size_t(target.size()));
    if (n <= 0 || n >= target.size())
        return QFile::encodeName(QCoreApplication::applicationFilePath());
    target.truncate(n);
    return target;
}

// A name for the user to recognise: bytes that are not UTF-8 show as U+FFFD, control characters
// by their code.
QString shownName(const QByteArray& fileName) {
    QString shown;
    for (const QChar c : QString::fromUtf8(fileName)) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QChar(u'0'));
        else
            shown += c;
    }
    return shown;
}

int installDesktopEntry(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray programBytes = executableBytes();
    if (!desktopentry::canCarry(programBytes)) {
        print(stderr,
              QStringLiteral("korinto: フォルダーの名前に UTF-8 でない文字か制御文字があり、"
                             "メニューの項目に書けません: ") +
                  shownName(programBytes) + u'\n');
        return 1;
    }
    const QString folder = QCoreApplication::applicationDirPath();
    const QString program = QCoreApplication::applicationFilePath();
    const QString icon = QFileInfo::exists(folder + QStringLiteral("/korinto-256.png"))
                             ? folder + QStringLiteral("/korinto-256.png")
                             : QStringLiteral("korinto");
    const QString menuFolder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        QStringLiteral("/applications");
    const QString path = menuFolder + QStringLiteral("/korinto.desktop");
    if (!QDir().mkpath(menuFolder) ||
        !textfile::replace(path, desktopentry::entryFor(program, icon).toUtf8())) {
        print(stderr,
              QStringLiteral("korinto: メニューの項目を書き込めませんでした: ") + path + u'\n');
        return 1;
    }
    print(stdout, QStringLiteral("メニューに登録しました: ") + path + u'\n');
    return 0;
}

} // namespace

Request parse(const QStringList& arguments) {
    for (const QString& a : arguments) {
        if (a == u"--help" || a == u"-h") return Request::Help;
        if (a == u"--version") return Request::Version;
        if (a == u"--install-desktop-entry") return Request::InstallDesktopEntry;
        // Qt's own options take one dash; two dashes are ours, and a misspelt one is not
        // silently taken for a start.
        if (a.startsWith(u"--") && a.size() > 2) return Request::Unknown;
    }
    return Request::Windows;
}

QString helpText() {
    return QStringLiteral("使い方: korinto [オプション]\n"
                          "携帯電話あての文字数制限のあるメールを作成して送信します。\n"
                          "\n"
                          "  --help                   この説明を表示して終了します\n"
                          "  --version                バージョンを表示して終了します\n"
                          "  --install-desktop-entry  このフォルダーの Korinto をデスクトップの"
                          "メニューに登録します\n");
}

QString versionText() {
    return QStringLiteral("%1 %2.%3\n")
        .arg(QString::fromLatin1(programTitle))
        .arg(versionMajor)
        .arg(versionMinor);
}

QString chosenPlatform(const QStringList& arguments) {
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == u"-platform" || arguments[i] == u"--platform") return arguments[i + 1];
    const QString chosen = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!chosen.isEmpty()) return chosen;
    return QStringLiteral("xcb");
}

bool displayAvailable(const QStringList& arguments) {
    // Platforms may be listed in order of preference, "wayland;xcb"; one with a display will do.
    for (const QString& platform : chosenPlatform(arguments).split(u';', Qt::SkipEmptyParts)) {
        const QString name = platform.section(u':', 0, 0);
        if (name == u"xcb") {
            if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
        } else if (name.startsWith(u"wayland")) {
            if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return true;
        } else {
            return true; // offscreen, vnc, eglfs and the like need no display server
        }
    }
    return false;
}

int answer(Request request, int argc, char** argv) {
    switch (request) {
    case Request::Help:
        print(stdout, helpText());
        return 0;
    case Request::Version:
        print(stdout, versionText());
        return 0;
    case Request::InstallDesktopEntry:
        return installDesktopEntry(argc, argv);
    case Request::Unknown:
        print(stderr, QStringLiteral("korinto: 使えないオプションです。korinto --help "
                                     "で使い方を表示します。\n"));
        return 2;
    case Request::Windows:
        break;
    }
    return 0;
}

} // namespace commandline
