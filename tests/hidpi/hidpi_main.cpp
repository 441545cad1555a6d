// Runs the high-dpi tests, or, asked with --layout-of=FILE, writes every window's layout to FILE
// for the comparison with another pixel ratio.
#include "program.h"
#include "support/test_support.h"
#include "window_layout.h"

#include "platform/dialog.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

int writeLayouts(const QString& path) {
    QJsonObject all;
    for (const QString& name : hidpi::windowNames) {
        TempAppDir dir;
        if (QWidget* form = hidpi::open(name)) {
            all.insert(name + "@cutOff", QJsonArray::fromStringList(hidpi::cutOff(*form)));
            all.insert(name, hidpi::layoutOf(*form));
        }
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return 1;
    out.write(QJsonDocument(all).toJson());
    return out.flush() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString layoutFile;
    for (int i = 1; i < argc; ++i)
        if (QByteArray(argv[i]).startsWith("--layout-of="))
            layoutFile = QString::fromLocal8Bit(argv[i] + 12);
    // The tests are about a pixel ratio of 2; the layout run is told its ratio by its caller.
    if (layoutFile.isEmpty() && qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    program::prepareApplication();
    installUnexpectedBoxGuard();
    if (!layoutFile.isEmpty()) return writeLayouts(layoutFile);
    return RUN_ALL_TESTS();
}
