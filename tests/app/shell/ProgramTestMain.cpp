#include "app/shell/StartApplication.h"

#include <QApplication>

#include <gtest/gtest.h>

// Test main for suites that check the windows as the program shows them
// (the screenshots and the form checks): the application set up as the
// program sets it up (name, icon, style, accessibility); offscreen unless
// the test names a platform.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InitialiseApplication();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
