// Runs GoogleTest inside a QApplication on the offscreen platform.
#include "forms.h"
#include "platform/fonts.h"
#include "support/test_support.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    fonts::installSubstitutions();
    QApplication::setFont(fonts::japanese(9));
    registerForms();
    installUnexpectedBoxGuard();
    return RUN_ALL_TESTS();
}
