#include "backup/outlook/OLBackupFileReader.h"

#include "backup/BackupFileFormat.h"
#include "backup/outlook/OutlookProfile.h"
#include "backup/outlook/OutlookProfileVx.h"
#include "functions/AnsiCodePage.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "zip/ZipStream.h"

#include <QRegularExpression>

namespace {

using BackupFormat::ContentList;
const QString OfficeLine = QStringLiteral("office=");
const QString Outlook = QStringLiteral("Outlook");
constexpr int ContentListDamagedText = 22165;

bool IsOldFormatVersion(const TVersion &version)
{
    return version == TVersion{};
}

// Lines as a string list reads a text: CR LF, LF and CR all end a line, and
// a final line break adds no empty line.
QStringList SplitLines(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void TOLBackupFileReader::ReadFileInfo()
{
    TBackupFileReader::ReadFileInfo();
    if (IsOldFormatVersion(m_backupAppVersion)) {
        m_sourceAppName = Outlook;
        m_sourceAppID = Outlook;
        m_backupAppID = QStringLiteral("Kel");
        TFileInfo info;
        GetFileInfo(FileName(), info);
        m_backupDate = info.FileDate;
        m_userComment.clear();
    }
    m_lines.clear();
    m_contentListLocked = false;
    m_contentListDamaged = false;
    if (Structure()->FileExists(ContentList))
        ReadContentList();
}

void TOLBackupFileReader::ReadContentList()
{
    const TContentFile *entry = nullptr;
    Structure()->FindFile(ContentList, entry);
    if (entry->Size > MaxContentListSize) {
        MarkContentListDamaged();
        return;
    }
    zip::TMemoryStream content;
    TExtractFailure failure = TExtractFailure::None;
    Structure()->ExtractToStream(content, ContentList, &failure);
    // A wrong password can pass the cipher's short check and fail only in
    // the data: an encrypted list that fails stays locked for the next
    // password, unless this one opens the backup's other entries.
    if (failure != TExtractFailure::None && entry->Encrypted && !PasswordOpensAnotherEntry(*entry)) {
        m_contentListLocked = true;
        return;
    }
    if (failure != TExtractFailure::None) {
        MarkContentListDamaged();
        return;
    }
    m_contentListLocked = false;
    m_lines = SplitLines(FromAnsi(content.Bytes()));
    for (const QString &line : std::as_const(m_lines))
        if (line.contains(OfficeLine))
            m_sourceAppVersion = TVersion::CreateFromText(line.mid(OfficeLine.size()));
}

bool TOLBackupFileReader::PasswordOpensAnotherEntry(const TContentFile &list) const
{
    // Only an entry's whole data tells a wrong ZIP 2.0 password from the
    // right one, so the smallest is read.
    const TContentFile *smallest = nullptr;
    for (const QString &path : Structure()->GetFiles(QString(), true)) {
        const TContentFile *file = nullptr;
        if (Structure()->FindFile(path, file) && file != &list && file->Encrypted &&
            (!smallest || file->CompressedSize < smallest->CompressedSize))
            smallest = file;
    }
    zip::TDiscardStream nowhere;
    return smallest && Structure()->ExtractToStream(nowhere, smallest->Path + smallest->Name) == 1;
}

void TOLBackupFileReader::MarkContentListDamaged()
{
    m_contentListDamaged = true;
    m_contentListLocked = false;
    m_lines.clear();
    if (m_userComment.isEmpty())
        m_userComment = GlobalStringFmt(ContentListDamagedText, {ContentList});
}

void TOLBackupFileReader::SetPassword(const QString &password)
{
    TBackupFileReader::SetPassword(password);
    if (!m_contentListLocked || ErrorState() != Opened)
        return;
    ReadContentList();
    if (!m_contentListLocked && !m_contentListDamaged)
        CreateProfile();
}

void TOLBackupFileReader::CreateProfile()
{
    m_isOldFormat = IsOldFormatVersion(m_backupAppVersion);
    std::unique_ptr<TAppProfile> profile;
    if (m_isOldFormat) {
        m_sourceAppID = Outlook;
        profile = TAppProfile::CreateFromReader<TOutlookProfileVx>(*this);
    } else {
        profile = TAppProfile::CreateFromReader<TOutlookProfile>(*this);
    }
    profile->RecreateCategories();
    SetProfile(std::move(profile));
}
