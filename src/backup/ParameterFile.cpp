/*
 * Reads and writes a backup run's choices as a value stream in one fixed order: four header
 * strings, a run counter, the settings, the password as a protected blob or a plain string, the
 * category flags and the file selections. Serialize and Parse must keep that order in step.
 * SaveToFile writes the whole object atomically. IncrementRunCount instead parses the file under a
 * lock into a second object, raises that object's counter and writes it back.
 */
#include "backup/ParameterFile.h"

#include "backup/BackupTargetApplication.h"
#include "backup/ValueStream.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "platform/AtomicFile.h"
#include "platform/DataProtection.h"
#include "platform/Exception.h"
#include "platform/LockedFileUpdate.h"
#include "platform/Paths.h"

#include <QFile>

using valuestream::TValueReader;
using valuestream::TValueWriter;

namespace {

// Every save writes kCurrentFormat; Parse stores the file's program ID as it reads it, without
// comparing it to kBackupProgramID.
const QString kCurrentFormat = QStringLiteral("2.0.0.0");
const QString kBackupProgramID = QStringLiteral("Kel");
// Only files of this format or later hold the run counter after the header; older ones load with a
// count of 0.
const QString kRunCounterFormat = QStringLiteral("1.5.0.0");
const QString kLineBreak = QStringLiteral("\r\n");

constexpr int kInvalidStructureMessage = 10273;
constexpr int kFileMissingMessage = 10274;
constexpr int kCannotOpenMessage = 10275;
constexpr int kPasswordUnreadableMessage = 10289;
constexpr int kPasswordNotProtectedMessage = 10290;
constexpr int kNoLongerParameterFileText = 23121;

// Runs of one file at the same time each hold the lock only for a read and a write.
constexpr std::chrono::seconds kRunCountLockTimeout{30};

// Each item followed by a line break, the last one too.
QString ItemsText(const QStringList &items)
{
    // Example: [a, b] gives "a\r\nb\r\n", and an empty list gives an empty text, which TextLines
    // turns back into no items.
    QString text;
    for (const QString &item : items)
        text += item + kLineBreak;
    return text;
}

// The lines of a text, each ended by CR LF, LF or CR; a break at the end
// starts no further line.
QStringList TextLines(const QString &text)
{
    // Example: "a\r\nb\n\nc\r" gives a, b, an empty line and c. An item that held a line break
    // comes back as two items, and Parse catches that through the stored item count.
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        lines.append(text.mid(start, end - start));
        // A CR directly followed by LF counts as one break, not two.
        if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

} // namespace

TParameterFileOwner TParameterFileOwner::Of(const TBackupTargetApplication &application,
                                            const TVersion &programVersion, const QString &extension)
{
    return {programVersion, application.AppID(), application.GetCategoryCount(), extension};
}

TParameterFile::TParameterFile(TParameterFileOwner owner)
    : m_owner(std::move(owner)), m_formatVersion(TVersion::CreateFromText(kCurrentFormat))
{
}

void TParameterFile::SaveToFile(const QString &fileName, const TBasicBackupInfo &settings,
                                const TFileSelections &fileSelections, const TBoolArray &categorySelection)
{
    QString path = fileName;
    // The test is case-sensitive: with the extension ".kep", "x.KEP" becomes "x.KEP.kep".
    if (!path.endsWith(m_owner.Extension, Qt::CaseSensitive))
        path += m_owner.Extension;
    // The members are set before Serialize reads them, so they hold the new choices even when the
    // write then fails.
    m_filePath = path;
    m_settings = settings;
    m_fileSelections = fileSelections;
    m_categorySelection = categorySelection;

    const QByteArray content = Serialize();
    const QString hostPath = platform::HostPath(path);
    ForcePath(ExtractFilePath(platform::WindowsPath(hostPath)));
    QString error;
    if (!platform::WriteFileAtomically(hostPath, content, &error))
        throw Exception(error);
}

void TParameterFile::IncrementRunCount()
{
    // Starts from this object's count and takes the file's raised count only on success. Example:
    // this object holds 2 and the file holds 4, so the file gets 5 and RunCount becomes 5.
    int counted = m_runCount;
    bool unreadable = false;
    QString reason;
    const bool updated = platform::UpdateFileLocked(
        platform::HostPath(m_filePath), kRunCountLockTimeout,
        [&](const QByteArray &current) -> std::optional<QByteArray> {
            // The second object parses the file as it is now, so the file's own choices are
            // written back, not this object's. Its password returns as the loaded blob, byte for
            // byte, even when this user cannot read it.
            TParameterFile stored(m_owner);
            // Any result but plrLoaded refuses the update, including a file that reads through but
            // has a wrong item count.
            unreadable = stored.Parse(current) != plrLoaded;
            if (unreadable)
                return std::nullopt;
            counted = ++stored.m_runCount;
            return stored.Serialize();
        },
        reason);
    if (!updated)
        throw Exception(reason);
    if (unreadable)
        throw Exception(GlobalString(kNoLongerParameterFileText));
    m_runCount = counted;
}

// The loaded blob is kept while the password is unchanged: saving then
// changes no byte, and a blob this user cannot read (the password is then
// empty) is not lost unless a new password replaces it.
QByteArray TParameterFile::ProtectedPassword() const
{
    if (!m_loadedPasswordBlob.isEmpty() && m_settings.Password == m_loadedPassword)
        return m_loadedPasswordBlob;
    if (m_settings.Password.isEmpty())
        return {};
    // Stored as UTF-8 to match Parse's fromUtf8; a failure here raises before SaveToFile has
    // written anything.
    const std::optional<QByteArray> blob = platform::ProtectData(m_settings.Password.toUtf8());
    if (!blob)
        throw Exception(GlobalString(kPasswordNotProtectedMessage));
    return *blob;
}

QByteArray TParameterFile::Serialize()
{
    m_formatVersion = TVersion::CreateFromText(kCurrentFormat);
    TValueWriter writer;
    writer.WriteString(m_formatVersion.GetText());
    writer.WriteString(kBackupProgramID);
    writer.WriteString(m_owner.ProgramVersion.GetText());
    writer.WriteString(m_owner.TargetAppID);
    writer.WriteInteger(m_runCount);

    writer.WriteString(m_settings.ProfileID);
    writer.WriteString(m_settings.BackupFileName);
    writer.WriteString(m_settings.TargetFolder);
    writer.WriteString(m_settings.UserComment);
    writer.WriteBoolean(m_settings.EncryptBackup);
    const QByteArray password = ProtectedPassword();
    // An empty password is written as an empty string, never as a blob; Parse tells the two forms
    // apart by the next value's type.
    if (password.isEmpty())
        writer.WriteString(QString());
    else
        writer.WriteBinary(password);
    writer.WriteString(m_settings.QuickBackupName);

    writer.WriteInteger(qint32(m_categorySelection.size()));
    for (const bool flag : m_categorySelection)
        writer.WriteBoolean(flag);

    writer.WriteInteger(qint32(m_fileSelections.size()));
    for (const TFileSelection &selection : m_fileSelections) {
        writer.WriteInteger(selection.CategoryIndex);
        writer.WriteString(selection.CategoryID);
        writer.WriteInteger(qint32(selection.Items.size()));
        writer.WriteString(ItemsText(selection.Items));
    }
    return writer.Bytes();
}

void TParameterFile::LoadFromFile(const QString &fileName, bool showMessages)
{
    m_loadResult = plrLoaded;
    m_filePath = fileName;
    // Existence is checked on the name as given and the open on its host path; m_filePath takes
    // the name even when the load fails.
    if (!FileExistsQuiet(fileName)) {
        m_loadResult = plrFileMissing;
    } else {
        QFile file(platform::HostPath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            m_loadResult = plrCannotOpen;
        else
            m_loadResult = Parse(file.readAll());
    }

    if (showMessages)
        ShowLoadMessage(fileName);
}

void TParameterFile::ShowLoadMessage(const QString &shownName) const
{
    switch (m_loadResult) {
    case plrInvalidStructure:
        ShowErrorMessageFmt(kInvalidStructureMessage, {shownName});
        break;
    case plrFileMissing:
        ShowErrorMessageFmt(kFileMissingMessage, {shownName});
        break;
    case plrCannotOpen:
        ShowErrorMessageFmt(kCannotOpenMessage, {shownName});
        break;
    default:
        // The password note appears only after a load that did not fail, and Parse clears the flag
        // on each parse.
        if (m_passwordUnreadable)
            ShowInfoMessageFmt(kPasswordUnreadableMessage, {shownName});
        break;
    }
}

TParameterFileLoadResult TParameterFile::Parse(const QByteArray &bytes)
{
    // Clearing first leaves nothing of an earlier load behind a parse that stops early. Header
    // fields and the counter read before the stop stay set, but the settings are taken only once
    // the password is read.
    m_runCount = 0;
    m_settings = {};
    m_categorySelection.clear();
    m_fileSelections.clear();
    m_passwordUnreadable = false;
    m_loadedPassword.clear();
    m_loadedPasswordBlob.clear();

    TValueReader reader(bytes);
    const std::optional<QString> format = reader.ReadString();
    const std::optional<QString> programID = reader.ReadString();
    const std::optional<QString> programVersion = reader.ReadString();
    const std::optional<QString> targetID = reader.ReadString();
    if (!format || !programID || !programVersion || !targetID)
        return plrInvalidStructure;
    m_formatVersion = TVersion::CreateFromText(*format);
    m_backupProgramID = *programID;
    m_backupProgramVersion = *programVersion;
    m_targetProgramID = *targetID;
    if (m_formatVersion.IsAtLeast(kRunCounterFormat))
        m_runCount = reader.ReadInteger().value_or(0);

    TBasicBackupInfo settings;
    for (QString *field : {&settings.ProfileID, &settings.BackupFileName, &settings.TargetFolder,
                           &settings.UserComment}) {
        const std::optional<QString> text = reader.ReadString();
        if (!text)
            return plrInvalidStructure;
        *field = *text;
    }
    const std::optional<bool> encrypt = reader.ReadBoolean();
    if (!encrypt)
        return plrInvalidStructure;
    settings.EncryptBackup = *encrypt;
    // A binary value is a protected password; anything else must be a string, the form that an
    // empty password takes.
    if (reader.NextType() == valuestream::Binary) {
        const std::optional<QByteArray> blob = reader.ReadBinary();
        if (!blob)
            return plrInvalidStructure;
        // A blob this user cannot unprotect is not damage: the password stays empty, the flag is
        // set for ShowLoadMessage, and the blob is kept so a later save keeps it.
        const std::optional<QByteArray> secret = platform::UnprotectData(*blob);
        m_passwordUnreadable = !secret;
        settings.Password = secret ? QString::fromUtf8(*secret) : QString();
        m_loadedPassword = settings.Password;
        m_loadedPasswordBlob = *blob;
    } else {
        const std::optional<QString> clearPassword = reader.ReadString();
        if (!clearPassword)
            return plrInvalidStructure;
        settings.Password = *clearPassword;
    }
    // A missing quick backup name reads as empty rather than as damage.
    settings.QuickBackupName = reader.ReadString().value_or(QString());
    m_settings = settings;

    // Filled before the count check, so a file rejected there still leaves one false flag per
    // known category.
    m_categorySelection.assign(size_t(std::max(m_owner.CategoryCount, 0)), false);
    const std::optional<qint32> storedCount = reader.ReadInteger();
    // With known categories the stored count must match exactly; without them it must lie between
    // 0 and the file's byte count, so a damaged count cannot size a huge vector.
    if (m_owner.CategoryCount > 0 ? storedCount != std::optional<qint32>(m_owner.CategoryCount)
                                  : !storedCount || *storedCount < 0 || *storedCount > bytes.size())
        return plrInvalidStructure;
    // An application without profiles knows no categories (a prefix without
    // Outlook): the file's own count holds then, so that only a file that
    // contradicts itself counts as damaged.
    m_categorySelection.assign(size_t(*storedCount), false);
    for (size_t index = 0; index < m_categorySelection.size(); ++index) {
        const std::optional<bool> flag = reader.ReadBoolean();
        if (!flag)
            return plrInvalidStructure;
        m_categorySelection[index] = *flag;
    }

    const int flagCount = int(m_categorySelection.size());
    const std::optional<qint32> selectionCount = reader.ReadInteger();
    // There can be no more selection records than category flags, and each record's index must
    // name one of those flags.
    if (!selectionCount || *selectionCount < 0 || *selectionCount > flagCount)
        return plrInvalidStructure;
    TParameterFileLoadResult result = plrLoaded;
    for (qint32 record = 0; record < *selectionCount; ++record) {
        const std::optional<qint32> index = reader.ReadInteger();
        if (!index || *index < 0 || *index >= flagCount)
            return plrInvalidStructure;
        const std::optional<QString> categoryID = reader.ReadString();
        const std::optional<qint32> itemCount = reader.ReadInteger();
        const std::optional<QString> itemsText = reader.ReadString();
        if (!categoryID || !itemCount || !itemsText)
            return plrInvalidStructure;
        // Example: an ItemCount of 3 with the text "a\r\nb\r\n" gives two items. The record is
        // kept with them, the result becomes plrInvalidStructure, and reading goes on.
        TFileSelection selection{*index, *categoryID, *itemCount, TextLines(*itemsText)};
        if (selection.Items.size() != selection.ItemCount)
            result = plrInvalidStructure;
        m_fileSelections.push_back(std::move(selection));
    }
    return result;
}

int TParameterFile::IndexOfCategoryItems(const QString &categoryID) const
{
    // The first selection whose ID matches exactly and case-sensitively; a later duplicate is
    // never returned.
    for (size_t i = 0; i < m_fileSelections.size(); ++i) {
        if (m_fileSelections[i].CategoryID == categoryID)
            return int(i);
    }
    return -1;
}
