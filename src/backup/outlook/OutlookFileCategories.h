#pragma once

#include "backup/categories/ZqCommonBackupCategories.h"

// Outlook's own files in the user's application-data folders: one class per
// kind of data, each naming its folder and its file or masks.

// Sets the identity every Outlook file category shares.
template <class Kind>
class TOLFileCategory : public Kind
{
public:
    using Kind::Kind;

protected:
    void Identify(const QString &categoryID, int captionID, const QString &archiveFolder);
};

class TOLRSSFeeds : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLSenderSettings : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLNicknames : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLForms : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLMenuBarSettings : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The shortcuts file is named in the profile: the first section whose
// value "001e023d" names an existing file.
class TOLOutlookBar : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLNavBar : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLPrinterSettings : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLVBAProjects : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLOfflineAddressBook : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The folder Office names in "Signatures", else the German or the English
// default folder, whichever exists; with none of them, the default folder
// stays the place a restore writes to.
class TOLSignatures : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLTemplates : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The custom dictionaries of the folders "Proof" and "UProof", which keep
// their folder in the archive.
class TOLDictionary : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLCorrectionLists final : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLRibbons final : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};
