// Opening the help file.
#include "about/help.h"

#include "app/app_state.h"
#include "platform/ui_services.h"

#include <QFileInfo>

namespace help {

QString filePath() {
    return appFilePath(QStringLiteral("korinto.txt"));
}

void open() {
    const QString path = filePath();
    if (QFileInfo(path).isFile())
        ui::openInEditor(path);
    else
        ui::messageBox(QStringLiteral("ヘルプファイルが見つかりません。"));
}

} // namespace help
