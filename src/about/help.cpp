// Opening the help file.
#include "about/help.h"

#include "platform/app_dir.h"
#include "platform/ui_services.h"

#include <QDir>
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
    if (QFileInfo(path).isFile())
        ui::openInEditor(path);
    else
        ui::messageBox(QStringLiteral("ヘルプファイルが見つかりません。"));
}

} // namespace help
