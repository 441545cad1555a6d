// The command line both bare windows take: --size WxH (client size in pixels), --at X,Y and
// --body FILE (UTF-8 text for the box).
#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

namespace benchpeer {

struct BareArguments {
    QSize size{418, 280};
    QPoint at{-1, -1}; // none given: the window manager places the window
    QString body;
};

inline BareArguments bareArguments() {
    BareArguments given;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& value = args[i + 1];
        if (args[i] == QLatin1String("--size")) {
            given.size =
                QSize(value.section(u'x', 0, 0).toInt(), value.section(u'x', 1, 1).toInt());
        } else if (args[i] == QLatin1String("--at")) {
            given.at = QPoint(value.section(u',', 0, 0).toInt(), value.section(u',', 1, 1).toInt());
        } else if (args[i] == QLatin1String("--body")) {
            QFile file(value);
            if (file.open(QIODevice::ReadOnly)) given.body = QString::fromUtf8(file.readAll());
        }
    }
    return given;
}

} // namespace benchpeer
