// An extraction for the tests of killed runs: extracts the archive into
// FOLDER and, once half of the first file is written, says "paused" and
// waits to be killed. "named" acts as on a file system without unnamed
// temporary files.
//
//   zip_extract_process ARCHIVE FOLDER [named]
#include "zip/ZipReader.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: %s ARCHIVE FOLDER [named]\n", argv[0]);
        return 2;
    }
    platform::SetUnnamedFilesAllowed(arguments.value(3) != QLatin1String("named"));
    zip::TZipReader reader;
    reader.DoProcessMessages = false;
    reader.OverwriteMode = zip::Always;
    reader.SetZipName(arguments[1]);
    reader.SetDestDir(arguments[2]);
    reader.DoAll = true;
    reader.RecreateDirs = true;
    reader.OnFilePercentDone = [](zip::TZipReader &, int percent) {
        if (percent < 50)
            return;
        std::printf("paused\n");
        std::fflush(stdout);
        // Until the test kills the process; should the test die first, its
        // input closes and the process ends as abruptly.
        while (std::getchar() != EOF) {
        }
        std::_Exit(3);
    };
    try {
        reader.ExtractFiles();
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
