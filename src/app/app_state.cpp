// The shared record and the file location rule.
#include "app/app_state.h"

#include "platform/app_dir.h"

AppState& appState() {
    static AppState instance;
    return instance;
}

QString filePathIn(const QString& folder, const QString& name) {
    if (folder.endsWith(u'/')) return folder + name;
    return folder + u'/' + name;
}

QString appFilePath(const QString& name) {
    return filePathIn(appdir::path(), name);
}
