#include "app/shell/GuardedApplication.h"

#include <gtest/gtest.h>

// Test main for suites that need the program's own application object, with
// its guard against exceptions that leave an event handler; offscreen.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TGuardedApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
