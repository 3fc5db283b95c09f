// One QApplication for the whole test run, so widget and timer tests work
// offscreen, and a fresh scripted platform for every test.
#include "support/scripted_platform.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvamoran"));
    ::testing::InitGoogleTest(&argc, argv);
    kvtest::UseScriptedPlatformPerTest();
    return RUN_ALL_TESTS();
}
