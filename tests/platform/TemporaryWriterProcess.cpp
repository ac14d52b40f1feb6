// A writer for the tests of killed runs: holds a temporary file of the
// program and says "paused" once it does, then waits to be killed.
//
//   temporary_writer_process replace TARGET   an atomic replacement of TARGET, half written
//   temporary_writer_process scratch FOLDER   a scratch file ZQZ<hex>.tmp in FOLDER
//   temporary_writer_process scratch-folder FOLDER   a scratch folder ZQF.<hex> in FOLDER, holding a file
//
// or ends the process by exit(1) with a half-written replacement of
// FOLDER/target and a scratch file open:
//
//   temporary_writer_process exit FOLDER           as a library would
//   temporary_writer_process exit-in-run FOLDER    the same during a run that says "cut short" and ends with 6
#include "platform/AbruptExit.h"
#include "platform/AtomicFile.h"
#include "platform/TemporaryFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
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

[[noreturn]] void ExitWhileWriting(const QString &folder, bool inRun)
{
    QString error;
    std::optional<platform::TAtomicFile> file = platform::TAtomicFile::Create(
        folder + QStringLiteral("/target"), platform::TAtomicFile::TPermissions::New, error);
    const QByteArray half(64 * 1024, 'h');
    std::optional<platform::TScratchFile> scratch = platform::TScratchFile::Create(folder, "ZQZ", ".tmp", error);
    if (!file || !file->Write(half.constData(), half.size()) || !scratch) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        std::exit(2);
    }
    std::optional<platform::TRunExitGuard> run;
    if (inRun)
        run.emplace(QStringLiteral("cut short"), 6);
    std::exit(1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: %s replace TARGET | scratch FOLDER | scratch-folder FOLDER | exit FOLDER | exit-in-run FOLDER\n", argv[0]);
        return 2;
    }
    if (arguments[1].startsWith(QLatin1String("exit")))
        ExitWhileWriting(arguments[2], arguments[1] == QLatin1String("exit-in-run"));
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
    } else if (arguments[1] == QLatin1String("scratch-folder")) {
        if (std::optional<platform::TScratchFolder> folder =
                platform::TScratchFolder::Create(arguments[2], "ZQF.", error)) {
            QFile file(folder->Path() + QStringLiteral("/export.reg"));
            if (file.open(QIODevice::WriteOnly) && file.write("data") == 4) {
                file.close();
                return Pause();
            }
        }
    }
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return 1;
}
