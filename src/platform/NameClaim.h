#pragma once

// A file name claimed in a folder for a file about to be written there.
// While a claim lives, no other claim of the same name succeeds, in this
// process or another, so two writers that pick a name at the same moment
// cannot both take it. The claim is a hidden file ".~<name>.claim" beside
// the name, created exclusively and locked by its holder (see
// TemporaryFiles.h); one left by a writer that was killed is unheld and goes
// with the next claim made in the folder.

#include "platform/AbruptExit.h"
#include "platform/FolderHandle.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform {

class TNameClaim
{
public:
    // The claim of `fileName` in the host folder. None when another claim
    // holds the name (`taken` is then true), or when no claim can be made
    // there (`taken` false, the reason in `error`).
    static std::optional<TNameClaim> Claim(const QString &hostFolder, const QString &fileName, bool &taken,
                                           QString &error);

    ~TNameClaim();
    TNameClaim(TNameClaim &&other) noexcept;
    TNameClaim &operator=(TNameClaim &&) = delete;

private:
    TNameClaim(TFolderHandle folder, QByteArray name, int fd);

    TFolderHandle m_folder;
    QByteArray m_name;
    int m_fd = -1;
    // A process ended by a library's exit() leaves no claim behind either.
    TFileInMaking m_inMaking;
};

} // namespace platform
