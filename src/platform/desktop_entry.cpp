// Menu entries written by the rules of the desktop entry format.
#include "platform/desktop_entry.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace desktopentry {

// Only a blank in first place needs an escape, because readers of the format drop blanks after the
// equals sign; later ones are copied as they are.
QString escapeString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u' ' && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

// Two layers, applied in the reverse of the order in which a reader removes them: quoting first,
// string escapes last. One backslash therefore ends up as four, and a dollar sign as two
// backslashes and the dollar sign.
QString execArgument(const QString& argument) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
        // A single percent sign would start a field code in an Exec value.
        if (c == u'%') quoted += u'%';
        quoted += c;
    }
    quoted += u'"';
    return escapeString(quoted);
}

// In the shell form the path arrives as $0, so the shell never parses it as script text, and exec
// puts the program in the shell's place.
QString execLine(const QString& program) {
    // GLib looks for the program before it turns "%%" back into "%", so a path with a "%" in it
    // would never be found there: such a path is handed to the shell as an argument instead.
    if (program.contains(u'%'))
        return QStringLiteral("/bin/sh -c ") + execArgument(QStringLiteral("exec \"$0\"")) + u' ' +
               execArgument(program);
    return execArgument(program);
}

bool canCarry(QByteArrayView fileName) {
    if (fileName.isEmpty()) return false;
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The bytes are decoded by this conversion to QString, so hasError can only be asked
    // afterwards.
    const QString name = utf8(fileName);
    if (utf8.hasError()) return false;
    for (const QChar c : name) {
        const bool escaped = c == u'\t' || c == u'\n' || c == u'\r';
        if ((c.unicode() < 0x20 && !escaped) || c.unicode() == 0x7f) return false;
    }
    return true;
}

// Path makes the program's own folder its working directory. The folder and the icon are plain
// string values, so they get escapeString alone, without the quotes and doubled percent signs of
// Exec.
QString entryFor(const QString& program, const QString& iconPath) {
    const QString folder = QFileInfo(program).absolutePath();
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.0\n"
               "Name=Korinto\n"
               "GenericName=Short mail composer\n"
               "GenericName[ja]=携帯電話向けメール作成\n"
               "Comment=Write short e-mail for mobile phones, counted in Shift_JIS bytes\n"
               "Comment[ja]=文字数制限のある携帯電話あてのメールを作成して送信します\n") +
           QStringLiteral("Exec=") + execLine(program) + u'\n' + QStringLiteral("Path=") +
           escapeString(folder) + u'\n' + QStringLiteral("Icon=") + escapeString(iconPath) +
           QStringLiteral("\nTerminal=false\n"
                          "Categories=Network;Email;\n"
                          "StartupNotify=true\n");
}

} // namespace desktopentry
