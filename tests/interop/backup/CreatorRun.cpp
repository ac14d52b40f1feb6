/*
 * Sets up a backup test run: WriteTree fills the host folders behind a few Windows paths with mail
 * files and a note, and CreatorRun builds a test application, a profile and three categories over
 * those paths. Call WriteTree before constructing CreatorRun, because the constructor adds
 * large.pst to the mail list only if that file already exists. Every category is given the same
 * public steps list. MakeCreator passes raw pointers to the owned categories, so this object must
 * outlive the creator it returns.
 */
#include "CreatorRun.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace creatorinterop {

namespace {

// Missing parent folders are created first; if the file cannot be opened, nothing is written and
// no error is reported.
void Write(const QString &windowsPath, const QByteArray &data)
{
    const QString host = platform::HostPath(windowsPath);
    QDir().mkpath(QFileInfo(host).path());
    QFile file(host);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
}

QByteArray Noise(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    // The fixed seed makes every call yield the same sequence, so Noise(5000) equals the first
    // 5000 bytes of Noise(20000).
    QRandomGenerator generator(7);
    for (qint64 index = 0; index < size; ++index)
        data[index] = char(generator.bounded(256));
    return data;
}

} // namespace

void CreatorRun::WriteTree(qint64 largeFileSize)
{
    // 70000 'o' bytes followed by 5000 noise bytes make a 75000-byte file.
    Write("C:\\Users\\me\\Mail\\Outlook.pst", QByteArray(70000, 'o') + Noise(5000));
    Write("C:\\Users\\me\\Mail\\Archive\\OUTLOOK.PST", QByteArray(3000, 'a'));
    Write("C:\\Users\\me\\Mail\\Archive\\2019\\old.pst", Noise(20000));
    Write("C:\\Users\\me\\Mail\\Archive\\2019\\gone.pst", "vanishes");
    Write("C:\\Users\\me\\Notes\\Überblick.txt", "Notizen");
    // A size of zero or less leaves large.pst unwritten.
    if (largeFileSize > 0)
        Write("C:\\Users\\me\\Mail\\Archive\\large.pst", Noise(largeFileSize));
}

CreatorRun::CreatorRun()
{
    using testmodel::RunCategory;
    m_application = TBackupTargetApplication::Create<testmodel::TestApplication>(testmodel::Machine{}, m_log);
    m_profile = TAppProfile::Create<testmodel::TestProfile>(*m_application, "1", "key", "", m_log);
    QStringList mail{"C:\\Users\\me\\Mail\\Outlook.pst", "C:\\Users\\me\\Mail\\Archive\\OUTLOOK.PST",
                     "C:\\Users\\me\\Mail\\Archive\\2019\\old.pst", "C:\\Users\\me\\Mail\\Archive\\2019\\gone.pst"};
    if (QFile::exists(platform::HostPath("C:\\Users\\me\\Mail\\Archive\\large.pst")))
        mail << "C:\\Users\\me\\Mail\\Archive\\large.pst";
    m_categories.push_back(TBackupCategory::Create<RunCategory>(
        *m_profile, steps, RunCategory::Options{"Mail", "Mail\\", mail, "C:\\Users\\me\\Mail\\"}));
    // Outlook.pst is listed both here and in Mail, so one source file belongs to two categories.
    m_categories.push_back(TBackupCategory::Create<RunCategory>(
        *m_profile, steps, RunCategory::Options{"Copies", "Mail\\", {"C:\\Users\\me\\Mail\\Outlook.pst"}}));
    m_categories.push_back(TBackupCategory::Create<RunCategory>(
        *m_profile, steps, RunCategory::Options{"Notes", "Notes\\", {"C:\\Users\\me\\Notes\\Überblick.txt"}}));
}

std::unique_ptr<TBackupFileCreator> CreatorRun::MakeCreator(const QString &targetFolder, const QString &password)
{
    auto info = std::make_unique<TBackupCreationInfo>();
    info->TargetFolder = targetFolder;
    info->FileName = "Backup.kel";
    info->Password = password;
    info->BasicInfo.SourceAppName = "Outlook";
    info->BasicInfo.SourceAppID = "Outlook";
    info->BasicInfo.BackupAppID = "Kel";
    info->BasicInfo.BackupAppVersion = TVersion{4, 1, 0, 7};
    info->BasicInfo.UserComment = "Wöchentlich \"vor\" dem Urlaub";
    info->SourceProfile.Name = "Work";
    info->SourceProfile.ID = "1";
    info->DoCRCCheck = true;
    info->DoCompleteCheck = true;
    // Only raw pointers are handed over; the categories stay owned by m_categories.
    for (const auto &category : m_categories)
        info->Categories.push_back(category.get());
    return TBackupFileProcessor::CreateWithInfo<TBackupFileCreator>(std::move(info));
}

} // namespace creatorinterop
