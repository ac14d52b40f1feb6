#include "backup/outlook/OLBackupFileReader.h"

#include "backup/outlook/OutlookProfile.h"
#include "backup/outlook/OutlookProfileVx.h"
#include "functions/AnsiCodePage.h"
#include "functions/ZqFileFunctions.h"
#include "platform/Exception.h"
#include "zip/ZipStream.h"

#include <QRegularExpression>

namespace {

const QString ContentList = QStringLiteral("content.kec");
const QString OfficeLine = QStringLiteral("office=");
const QString Outlook = QStringLiteral("Outlook");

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
    if (Structure()->FileExists(ContentList))
        ReadContentList();
}

void TOLBackupFileReader::ReadContentList()
{
    if (Structure()->GetFileSize(ContentList) > MaxContentListSize)
        throw Exception(QStringLiteral("The entry \"%1\" is larger than %2 bytes.").arg(ContentList).arg(MaxContentListSize));
    zip::TMemoryStream content;
    TExtractFailure failure = TExtractFailure::None;
    Structure()->ExtractToStream(content, ContentList, &failure);
    if (failure == TExtractFailure::WrongPassword) {
        m_contentListLocked = true;
        return;
    }
    // A damaged list is no backup we can trust. A wrong password can pass the
    // cipher's check and fail only later: a locked list stays locked then.
    if (failure != TExtractFailure::None)
        throw Exception(QStringLiteral("The entry \"%1\" cannot be read.").arg(ContentList));
    m_contentListLocked = false;
    m_lines = SplitLines(FromAnsi(content.Bytes()));
    for (const QString &line : std::as_const(m_lines))
        if (line.contains(OfficeLine))
            m_sourceAppVersion = TVersion::CreateFromText(line.mid(OfficeLine.size()));
}

void TOLBackupFileReader::SetPassword(const QString &password)
{
    TBackupFileReader::SetPassword(password);
    if (!m_contentListLocked || ErrorState() != Opened)
        return;
    try {
        ReadContentList();
    } catch (const std::exception &) {
        return;
    }
    if (!m_contentListLocked)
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
