#include "zip/ZipCodec.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

// Test main of the ZIP engine's suites: with "--zlib-only" the engine runs on
// zlib alone, as in a build without ISA-L, so one build tests both codecs.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--zlib-only") == 0)
            zip::UseIsal(false);
    }
    return RUN_ALL_TESTS();
}
