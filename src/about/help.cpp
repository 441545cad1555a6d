// Opening the help file.
#include "about/help.h"

#include "platform/app_dir.h"
#include "platform/text_file.h"
#include "platform/ui_services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace help {

QString filePath() {
    const QString name = QStringLiteral("korinto.txt");
    const QDir beside(appdir::executableFolder());
    // A system install keeps the guide in its data folder beside bin/.
    const QString installed =
        QDir::cleanPath(beside.filePath(QStringLiteral("../share/korinto/") + name));
    if (!QFileInfo(beside.filePath(name)).isFile() && QFileInfo(installed).isFile())
        return installed;
    return beside.filePath(name);
}

void open() {
    const QString path = filePath();
    QFile file;
    switch (textfile::openForReading(file, path)) {
    case textfile::Opened::Regular:
        ui::openInEditor(path);
        break;
    case textfile::Opened::Missing:
    case textfile::Opened::NotRegular:
        ui::messageBox(QStringLiteral("ヘルプファイルが見つかりません。"));
        break;
    default:
        // The editor would only say the same, and less clearly.
        ui::errorBox(QStringLiteral("次のファイルを読み込めませんでした。\n") +
                     QDir::toNativeSeparators(path));
    }
}

} // namespace help
