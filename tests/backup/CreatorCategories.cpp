/*
 * A test category for backup runs. Its identity comes from its Options, and each hook it overrides
 * appends "<id>.<Hook>" to a log shared with the test, so a test can read the order of calls.
 * failAt makes one chosen step throw Exception. GetArchivePath keeps the sub-folders of files
 * below root, and leaves other files to the base class.
 */
#include "CreatorCategories.h"

#include "functions/FileInfoIni.h"
#include "platform/Exception.h"

namespace testmodel {

RunCategory::RunCategory(ConstructionKey key, TAppProfile &profile, QStringList &log, Options options)
    : TBackupCategory(key, profile), m_log(log), m_options(std::move(options))
{
    m_files = m_options.files;
}

void RunCategory::SetIdentity()
{
    m_categoryID = m_options.id;
    m_caption = m_options.id + " caption";
    m_archiveFolder = m_options.archiveFolder;
    m_lockCheck = m_options.lockCheck;
}

bool RunCategory::BeforeBackup()
{
    m_log << m_options.id + ".BeforeBackup";
    if (m_options.failAt == FailAt::BeforeBackup)
        throw Exception("service would not stop");
    return true;
}

void RunCategory::WriteCategoryInfos(TFileInfoIni &description)
{
    if (m_options.failAt == FailAt::WriteCategoryInfos)
        throw Exception("no infos");
    description.WriteString(m_options.id + "Infos", "Count", QString::number(m_files.size()), true);
}

QStringList RunCategory::GetFileList()
{
    if (m_options.failAt == FailAt::GetFileList)
        throw Exception("export failed");
    return TBackupCategory::GetFileList();
}

QString RunCategory::GetArchivePath(const QString &file) const
{
    // Because of the short-circuit, m_archivePaths counts only when failAt asks for it. The first
    // path is mapped normally and the second call throws.
    if (m_options.failAt == FailAt::SecondArchivePath && ++m_archivePaths == 2)
        throw Exception("unmappable");
    // Example: with root "C:\Data\" and archive folder "Docs\", the file "c:\data\Sub/x.txt"
    // matches the root without regard to case and maps to "Docs\Sub\x.txt".
    if (!m_options.root.isEmpty() && file.startsWith(m_options.root, Qt::CaseInsensitive)) {
        QString relative = file.mid(m_options.root.size());
        relative.replace(u'/', u'\\');
        return m_archiveFolder + relative;
    }
    return TBackupCategory::GetArchivePath(file);
}

void RunCategory::CleanUpAfterBackup()
{
    m_log << m_options.id + ".CleanUp";
}

bool RunCategory::AfterBackup()
{
    m_log << m_options.id + ".AfterBackup";
    return true;
}

} // namespace testmodel
