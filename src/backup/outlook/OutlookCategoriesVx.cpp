/*
 * Creates and runs the older-format variants of the Outlook categories. CreateOutlookCategoryVx
 * picks a creator from a table indexed like a profile of this computer, and gets either a variant
 * or an empty category. On restore, TOLFirstFileVx takes one archive file that ends with the
 * variant's Suffix. TOLAllFilesVx takes every such file, records how many leading folders they all
 * share, and GetSystemPath strips that depth so the rest lands below the restore folder, confined
 * to the restore roots. The data-files variant reads original paths from the backup reader's lines
 * and blanks any that are not plain.
 */
#include "backup/outlook/OutlookCategoriesVx.h"

#include "backup/AppProfile.h"
#include "backup/BackupFileStructure.h"
#include "backup/categories/RestoreConfinement.h"
#include "backup/outlook/OLBackupFileReader.h"
#include "backup/outlook/OutlookCategories.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Exception.h"

#include <array>

namespace {

// Empty parts are dropped, so leading, trailing or doubled backslashes give no empty folder names:
// "\Bak\\Old\a.oft" becomes Bak, Old, a.oft.
QStringList PathComponents(const QString &archivePath)
{
    return archivePath.split(u'\\', Qt::SkipEmptyParts);
}

// How many leading folders all the paths share, compared without regard to case.
qsizetype SharedFolderDepth(const QStringList &paths)
{
    // An empty list shares nothing, and this check keeps first() from being called on an empty
    // list.
    if (paths.isEmpty())
        return 0;
    // The first path's folders, without its file name, are the starting candidate, which each path
    // can only shorten.
    QStringList shared = PathComponents(paths.first());
    shared.removeLast();
    for (const QString &path : paths) {
        const QStringList components = PathComponents(path);
        qsizetype depth = 0;
        // The depth + 1 bound keeps each path's file name out of the comparison. Example:
        // "Bak\Old\a.oft" keeps Bak, Old; "bak\b.oft" then matches Bak, stops before its file
        // name, and the result is 1.
        while (depth < shared.size() && depth + 1 < components.size()
               && shared[depth].compare(components[depth], Qt::CaseInsensitive) == 0)
            ++depth;
        // depth never exceeds shared.size(), so this only shortens the list.
        shared.resize(depth);
    }
    return shared.size();
}

// Windows' limit for a path, without its terminating NUL.
constexpr qsizetype MaxPathLength = 259;

// An original path an older backup may name: absolute on a drive letter and
// already in its plain form, so it cannot climb or point elsewhere.
bool IsPlainOriginalPath(const QString &path)
{
    // A path must be at most 259 characters and hold no '='. Normalizing it may change only its
    // case, so any path that normalization would rewrite is refused.
    return path.size() <= MaxPathLength && !path.contains(u'=')
           && NormalizeRestorePath(path).compare(path, Qt::CaseInsensitive) == 0;
}

using Creator = std::unique_ptr<TBackupCategory> (*)(TAppProfile &profile);

// Used for every index where the older format kept no data.
std::unique_ptr<TBackupCategory> Empty(TAppProfile &profile)
{
    return TBackupCategory::Create<TEmptyCategory>(profile);
}

// One creator per class, so the table can hold plain function pointers.
template <class Category>
std::unique_ptr<TBackupCategory> Make(TAppProfile &profile)
{
    return TBackupCategory::Create<Category>(profile);
}

// By index, as in a profile of this computer.
constexpr std::array<Creator, OutlookCategoryCount> Creators{{
    Make<TOLDataFilesVx>,
    Make<TOLMailAccountsVx>,
    Empty,
    Empty,
    Make<TOLRSSFeedsVx>,
    Make<TOLSenderSettingsVx>,
    Empty,
    Make<TOLWindowsAddressBookVx>,
    Make<TOLOfflineAddressBookVx>,
    Make<TOLSignaturesVx>,
    Make<TOLCategoriesVx>,
    Make<TOLTemplatesVx>,
    Make<TOLNicknamesVx>,
    Make<TOLFormsVx>,
    Make<TOLSettingsVx>,
    Make<TOLMenuBarSettingsVx>,
    Make<TOLOutlookBarVx>,
    Make<TOLNavBarVx>,
    Empty,
    Make<TOLDictionaryVx>,
    Empty,
    Make<TOLPrinterSettingsVx>,
    Make<TOLVBAProjectsVx>,
    Make<TOLFirefoxBMVx>,
    Make<TOLIEFavoritesVx>,
    Empty,
    Empty,
    Empty,
    Empty,
    Empty,
}};

} // namespace

std::unique_ptr<TBackupCategory> CreateOutlookCategoryVx(int index, TAppProfile &profile)
{
    // The index must lie in 0 to OutlookCategoryCount - 1, and ZqAssert checks this before the
    // table is read.
    ZqAssert(index >= 0 && index < OutlookCategoryCount, QStringLiteral("Index Error"));
    return Creators[std::size_t(index)](profile);
}

template <class Category>
void TOLFirstFileVx<Category>::InitForRestore()
{
    // When no file matches, nothing is added and the category has no file to restore.
    if (const QString file = FindArchiveFile(BackupStructureOf(*this)); !file.isEmpty())
        this->m_files << file;
}

template <class Category>
QString TOLFirstFileVx<Category>::FindArchiveFile(const TBackupFileStructure &backup) const
{
    // Which match counts as first is decided by FindFirstFileEndingWith.
    return backup.FindFirstFileEndingWith(Suffix());
}

template <class Category>
void TOLAllFilesVx<Category>::InitForRestore()
{
    const QStringList found = BackupStructureOf(*this).FindFilesEndingWith(Suffix());
    // The depth is computed over all found files together and must be set here, before
    // GetSystemPath uses it through RestoreSubPath.
    m_sharedDepth = SharedFolderDepth(found);
    this->m_files << found;
}

template <class Category>
QString TOLAllFilesVx<Category>::RestoreSubPath(const QString &archivePath) const
{
    // Example: with a shared depth of 1, "Bak\Old\a.oft" becomes "Old\a.oft".
    return PathComponents(archivePath).mid(m_sharedDepth).join(u'\\');
}

template <class Category>
void TOLAllFilesVx<Category>::GetSystemPath(const QString &archivePath, const QStringList &, QString &target) const
{
    this->RequireFile(archivePath);
    // AddTrailingBackslash keeps exactly one separator between the restore folder and the
    // sub-path.
    const QString wanted = AddTrailingBackslash(this->RequireRestorePath()) + RestoreSubPath(archivePath);
    // The wanted path is passed through ConfineRestoreTarget with this category's restore roots
    // and caption before it becomes the target.
    target = ConfineRestoreTarget(wanted, this->RestoreRoots(), this->m_caption);
}

// The template members are defined only in this file, so each base used by a variant is
// instantiated here for the linker.
template class TOLFirstFileVx<TOLMailAccounts>;
template class TOLFirstFileVx<TOLRSSFeeds>;
template class TOLFirstFileVx<TOLSenderSettings>;
template class TOLFirstFileVx<TBCWindowsAddressBook>;
template class TOLFirstFileVx<TOLCategories>;
template class TOLFirstFileVx<TOLNicknames>;
template class TOLFirstFileVx<TOLForms>;
template class TOLFirstFileVx<TOLSettings>;
template class TOLFirstFileVx<TOLMenuBarSettings>;
template class TOLFirstFileVx<TOLOutlookBar>;
template class TOLFirstFileVx<TOLNavBar>;
template class TOLFirstFileVx<TOLPrinterSettings>;
template class TOLFirstFileVx<TOLVBAProjects>;
template class TOLAllFilesVx<TOLOfflineAddressBook>;
template class TOLAllFilesVx<TOLTemplates>;
template class TOLAllFilesVx<TOLDictionary>;
template class TOLAllFilesVx<TBCIEFavorites>;

QStringList TOLDataFilesVx::GetArchiveDataFiles() const
{
    // Any file ending in one of the four suffixes is taken, wherever it lies in the archive.
    return BackupStructureOf(*this).FindFilesEndingWithAny(
        {QStringLiteral(".PST"), QStringLiteral(".OST"), QStringLiteral(".MDF"), QStringLiteral(".LDF")});
}

QStringList TOLDataFilesVx::OlderFormatContentLines() const
{
    // Only a TOLBackupFileReader carries content lines; any other reader, or none, gives an empty
    // list.
    const auto *reader = dynamic_cast<const TOLBackupFileReader *>(Profile().Reader());
    if (!reader)
        return {};
    QStringList lines = reader->Lines();
    // The first line is the settings line; a refused line stays as an empty one.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // The path is everything after the first '='. A line is cleared rather than removed so
        // that later lines keep their positions.
        const qsizetype equals = lines[index].indexOf(u'=');
        if (equals < 0 || !IsPlainOriginalPath(lines[index].mid(equals + 1)))
            lines[index].clear();
    }
    return lines;
}

void TOLSignaturesVx::SetIdentity()
{
    TOLSignatures::SetIdentity();
    // The base identity is set first, and then only its archive folder is replaced.
    m_archiveFolder = QStringLiteral("Signaturen\\");
}

QString TOLNavBarVx::FindArchiveFile(const TBackupFileStructure &backup) const
{
    // The first .XML file is taken whose path contains neither folder name, compared without
    // regard to case.
    for (const QString &file : backup.FindFilesEndingWith(Suffix()))
        if (!file.contains(QLatin1String("Signaturen"), Qt::CaseInsensitive)
            && !file.contains(QLatin1String("Signatures"), Qt::CaseInsensitive))
            return file;
    return {};
}

QString TOLDictionaryVx::RestoreSubPath(const QString &archivePath) const
{
    const QStringList components = PathComponents(archivePath);
    // The parent folder's name; a path of a single component has none, which leads to "Proof".
    const QString folder = components.size() > 1 ? components[components.size() - 2] : QString();
    const QString proofFolder = folder.compare(QLatin1String("UProof"), Qt::CaseInsensitive) == 0
                                    ? QStringLiteral("UProof")
                                    : QStringLiteral("Proof");
    return proofFolder + u'\\' + components.last();
}

void TOLFirefoxBMVx::SetIdentity()
{
    TBCFirefoxBM::SetIdentity();
    // As with the signatures, the base identity is kept except for the archive folder.
    m_archiveFolder = QStringLiteral("Firefox\\");
}
