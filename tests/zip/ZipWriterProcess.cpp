// A writer for the tests of killed runs: zips the files, stored, into the
// archive (in parts of BLOCKSIZE bytes unless it is 0), keeps its scratch
// files in TEMPPATH and, after PAUSEAFTER entries, says "paused" and waits
// to be killed.
//
//   zip_writer_process ARCHIVE BLOCKSIZE PAUSEAFTER TEMPPATH FILE...
#include "PauseUntilKilled.h"
#include "zip/ZipWriter.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() < 6) {
        std::fprintf(stderr, "usage: %s ARCHIVE BLOCKSIZE PAUSEAFTER TEMPPATH FILE...\n", argv[0]);
        return 2;
    }
    zip::TZipWriter writer;
    writer.DoProcessMessages = false;
    writer.PackLevel = 0;
    writer.SetZipName(arguments[1]);
    if (const qint64 blockSize = arguments[2].toLongLong(); blockSize > 0) {
        writer.MultiZipInfo.BlockSize = blockSize;
        writer.SetMultiMode(zip::mmBlocks);
    }
    const int pauseAfter = arguments[3].toInt();
    writer.TempPath = arguments[4];
    writer.FilesList = arguments.mid(5);
    int done = 0;
    writer.OnEndZip = [&](zip::TZipWriter &, const QString &, qint64, qint64, qint64) {
        if (++done != pauseAfter)
            return;
        PauseUntilKilled();
    };
    try {
        writer.CompressFiles();
    } catch (const Exception &error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.Message()));
        return 1;
    }
    return 0;
}
