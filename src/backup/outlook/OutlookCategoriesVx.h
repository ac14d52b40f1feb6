#pragma once

#include "backup/categories/CommonDataCategories.h"
#include "backup/categories/FirefoxBookmarks.h"
#include "backup/outlook/OLAccounts.h"
#include "backup/outlook/OLDataFiles.h"
#include "backup/outlook/OutlookFileCategories.h"
#include "backup/outlook/OutlookRegistryCategories.h"

#include <QString>
#include <QStringList>

#include <memory>

class TAppProfile;
class TBackupFileStructure;

// The categories of an older-format backup. Each is the category of the same
// index and differs only in how a restore finds its files: that format has
// no entry comments and names its folders freely, so the files are found by
// the end of their paths anywhere in the archive, without regard to case.
// Restore targets and post-processing are the category's own.

// The category of that index for an older-format backup's profile: the
// variant above where the older format had the data, else an empty category.
std::unique_ptr<TBackupCategory> CreateOutlookCategoryVx(int index, TAppProfile &profile);

// The first file whose path ends with `Suffix`, top-level entries before
// deeper ones.
template <class Category>
class TOLFirstFileVx : public Category
{
public:
    using Category::Category;

protected:
    void InitForRestore() override;
    virtual QString Suffix() const = 0;
    // The file to restore; empty when the backup has none.
    virtual QString FindArchiveFile(const TBackupFileStructure &backup) const;
};

// Every file whose path ends with `Suffix`. Below the restore folder they
// keep the folders beneath the one they all share.
template <class Category>
class TOLAllFilesVx : public Category
{
public:
    using Category::Category;

    void GetSystemPath(const QString &archivePath, const QStringList &assignedTargets,
                       QString &target) const override;

protected:
    void InitForRestore() override;
    virtual QString Suffix() const = 0;
    // Where a found file goes, relative to the restore folder.
    virtual QString RestoreSubPath(const QString &archivePath) const;

private:
    // How many leading folders every found path shares.
    qsizetype m_sharedDepth = 0;
};

// Every personal and offline folders file and database anywhere in the
// archive. Their original paths come from the "name=path" lines of the
// content list; a line whose path is not a plain absolute path of at most
// MAX_PATH characters is refused.
class TOLDataFilesVx final : public TOLDataFiles
{
public:
    using TOLDataFiles::TOLDataFiles;

protected:
    QStringList GetArchiveDataFiles() const override;
    QStringList OlderFormatContentLines() const override;
};

class TOLMailAccountsVx final : public TOLFirstFileVx<TOLMailAccounts>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("EMail-Konten.reg"); }
};

class TOLRSSFeedsVx final : public TOLFirstFileVx<TOLRSSFeeds>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".OBI"); }
};

class TOLSenderSettingsVx final : public TOLFirstFileVx<TOLSenderSettings>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".SRS"); }
};

class TOLWindowsAddressBookVx final : public TOLFirstFileVx<TBCWindowsAddressBook>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".WAB"); }
};

class TOLOfflineAddressBookVx final : public TOLAllFilesVx<TOLOfflineAddressBook>
{
public:
    using TOLAllFilesVx::TOLAllFilesVx;

protected:
    QString Suffix() const override { return QStringLiteral(".OAB"); }
};

// The signatures keep their folder structure below "Signaturen\".
class TOLSignaturesVx final : public TOLSignatures
{
public:
    using TOLSignatures::TOLSignatures;

protected:
    void SetIdentity() override;
};

class TOLCategoriesVx final : public TOLFirstFileVx<TOLCategories>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("Kategorien.reg"); }
};

class TOLTemplatesVx final : public TOLAllFilesVx<TOLTemplates>
{
public:
    using TOLAllFilesVx::TOLAllFilesVx;

protected:
    QString Suffix() const override { return QStringLiteral(".OFT"); }
};

class TOLNicknamesVx final : public TOLFirstFileVx<TOLNicknames>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".NK2"); }
};

class TOLFormsVx final : public TOLFirstFileVx<TOLForms>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("FRMCACHE.DAT"); }
};

class TOLSettingsVx final : public TOLFirstFileVx<TOLSettings>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("Programmeinstellungen.reg"); }
};

class TOLMenuBarSettingsVx final : public TOLFirstFileVx<TOLMenuBarSettings>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("OUTCMD.DAT"); }
};

class TOLOutlookBarVx final : public TOLFirstFileVx<TOLOutlookBar>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".FAV"); }
};

// Signatures carry ".xml" files too: none from a signatures folder is taken.
class TOLNavBarVx final : public TOLFirstFileVx<TOLNavBar>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral(".XML"); }
    QString FindArchiveFile(const TBackupFileStructure &backup) const override;
};

// Custom dictionaries belong in "Proof\" or "UProof\" of the restore folder.
class TOLDictionaryVx final : public TOLAllFilesVx<TOLDictionary>
{
public:
    using TOLAllFilesVx::TOLAllFilesVx;

protected:
    QString Suffix() const override { return QStringLiteral(".DIC"); }
    QString RestoreSubPath(const QString &archivePath) const override;
};

class TOLPrinterSettingsVx final : public TOLFirstFileVx<TOLPrinterSettings>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("OUTLPRNT"); }
};

class TOLVBAProjectsVx final : public TOLFirstFileVx<TOLVBAProjects>
{
public:
    using TOLFirstFileVx::TOLFirstFileVx;

protected:
    QString Suffix() const override { return QStringLiteral("VBAPROJECT.OTM"); }
};

// One sub-folder of "Firefox\" per Firefox profile.
class TOLFirefoxBMVx final : public TBCFirefoxBM
{
public:
    using TBCFirefoxBM::TBCFirefoxBM;

protected:
    void SetIdentity() override;
};

class TOLIEFavoritesVx final : public TOLAllFilesVx<TBCIEFavorites>
{
public:
    using TOLAllFilesVx::TOLAllFilesVx;

protected:
    QString Suffix() const override { return QStringLiteral(".URL"); }
};
