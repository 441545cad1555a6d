// Runs GoogleTest inside a QApplication on the offscreen platform.
#include "program.h"
#include "support/test_support.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests meet a secret store only where one is started for them (KORINTO_TEST_SECRET_STORE):
    // any other would be the desktop's own, or one that D-Bus starts and that then waits for an
    // unlock prompt no one answers.
    if (qEnvironmentVariableIsEmpty("KORINTO_TEST_SECRET_STORE"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/korinto-test-bus");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    program::prepareApplication();
    installUnexpectedBoxGuard();
    return RUN_ALL_TESTS();
}
