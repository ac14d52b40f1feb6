// A writer for the tests of killed runs: holds a temporary file of the
// program and says "paused" once it does, then waits to be killed.
//
//   temporary_writer_process replace TARGET   an atomic replacement of TARGET, half written
//   temporary_writer_process scratch FOLDER   a scratch file ZQZ<hex>.tmp in FOLDER
#include "platform/AtomicFile.h"
#include "platform/TemporaryFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// Until the test kills the process (or, should the test die first, its
// input closes).
int Pause()
{
    std::printf("paused\n");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s replace TARGET | scratch FOLDER\n", argv[0]);
        return 2;
    }
    QString error;
    if (arguments[1] == QLatin1String("replace")) {
        std::optional<platform::TAtomicFile> file = platform::TAtomicFile::Create(
            arguments[2], platform::TAtomicFile::TPermissions::KeepReplaced, error);
        const QByteArray half(64 * 1024, 'h');
        if (file && file->Write(half.constData(), half.size()))
            return Pause();
    } else if (arguments[1] == QLatin1String("scratch")) {
        if (std::optional<platform::TScratchFile> file =
                platform::TScratchFile::Create(arguments[2], "ZQZ", ".tmp", error))
            return Pause();
    }
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
