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

class TOLRSSFeeds final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLSenderSettings final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLNicknames final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLForms final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLMenuBarSettings final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The shortcuts file is named in the profile: the first section whose
// value "001e023d" names an existing file.
class TOLOutlookBar final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLNavBar final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLPrinterSettings final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLVBAProjects final : public TOLFileCategory<TSingleFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLOfflineAddressBook final : public TOLFileCategory<TCSMFFileCategory>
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
class TOLSignatures final : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

class TOLTemplates final : public TOLFileCategory<TCSMFFileCategory>
{
public:
    using TOLFileCategory::TOLFileCategory;

protected:
    void SetIdentity() override;
    void InitForBackup() override;
};

// The custom dictionaries of the folders "Proof" and "UProof", which keep
// their folder in the archive.
class TOLDictionary final : public TOLFileCategory<TCSMFFileCategory>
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
