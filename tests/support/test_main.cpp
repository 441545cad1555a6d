// Runs GoogleTest inside a QApplication on the offscreen platform.
#include "program.h"
#include "support/test_support.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    program::prepareApplication();
    installUnexpectedBoxGuard();
    return RUN_ALL_TESTS();
}
