// Writes a backup of the test tree of the current prefix into the folder
// given as the first argument; the interop tests kill it half-way.
#include "CreatorRun.h"

#include "platform/UserInteraction.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    if (argc < 2)
        return 2;
    creatorinterop::CreatorRun run;
    auto creator = run.MakeCreator(QString::fromLocal8Bit(argv[1]), {});
    // Its backup differs from the one it replaces.
    static_cast<TBackupCreationInfo &>(*creator->ProcessingInfo()).BasicInfo.UserComment = "from the child";
    creator->OnStatusChange = [](TBackupFileProcessor &, quint8, quint8 status) {
        std::printf("status %d\n", int(status));
        std::fflush(stdout);
    };
    creator->Execute();
    return creator->GetStatus() == 7 ? 0 : 1;
}
