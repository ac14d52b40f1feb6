// An extraction for the tests of killed runs: extracts the archive into
// FOLDER and, once half of the first file is written, says "paused" and
// waits to be killed. "named" acts as on a file system without unnamed
// temporary files.
//
//   zip_extract_process ARCHIVE FOLDER [named]
#include "PauseUntilKilled.h"
#include "zip/ZipReader.h"

#include "platform/AtomicFile.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
        PauseUntilKilled();
    };
    try {
        reader.ExtractFiles();
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
