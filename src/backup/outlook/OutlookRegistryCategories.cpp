/*
 * Backs up and restores Outlook settings kept in the registry under the Office version's key in
 * HKEY_CURRENT_USER. Each subclass's SetIdentity calls Identify and fills m_officeSubKeys, which
 * InitForBackup and RestoreKeys need. On backup, InitForBackup takes the version text from the
 * Outlook profile and lists the keys to export. On restore, the version comes from the system
 * category instead: RestoreKeys names the keys under it, and PrepareImport rewrites the .reg file
 * so its keys point there. FinishRestore turns each restored file into an error when the system
 * has no usable version.
 */
#include "backup/outlook/OutlookRegistryCategories.h"

#include "backup/outlook/OutlookProfile.h"
#include "functions/AnsiCodePage.h"
#include "functions/ZqCommonTypes.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// The message ID that GlobalStringFmt formats with the restored file and the caption when there is
// no target Office version.
constexpr int NoTargetOfficeVersion = 22350;

const QString RegistryFolder = QStringLiteral("Registry\\");
// The little-endian UTF-16 byte-order mark that starts a Unicode .reg file; its presence picks the
// encoding in both directions.
const QByteArray Utf16Mark("\xFF\xFE", 2);

QString OfficeKeyOf(const QString &versionText)
{
    return QStringLiteral("\\Software\\Microsoft\\Office\\") + versionText + u'\\';
}

// A version number that names an Office key, as the rewrite recognises one.
bool IsOfficeVersionText(const QString &text)
{
    // Accepts one or two digits followed by ".0": "9.0" and "14.0" match, "14.1" and "140.0" do
    // not.
    static const QRegularExpression number(QStringLiteral("^\\d{1,2}\\.0$"));
    return number.match(text).hasMatch();
}

// Every match replaced by the text as it stands: no group references.
QString ReplacedLiterally(const QString &text, const QRegularExpression &pattern, const QString &replacement)
{
    QString result;
    qsizetype copied = 0;
    // QString::replace with a pattern would read "\1" in the replacement as a group reference, and
    // the replacement "…\Office\14.0\" holds exactly that. Here the gaps and the replacement are
    // appended instead: "aXbXc" with X → "$1" becomes "a$1b$1c".
    for (auto matches = pattern.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += replacement;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

void TOLRegistryCategory::Identify(const QString &categoryID, int captionID, const QString &regFileName)
{
    m_categoryID = categoryID;
    m_caption = GlobalString(captionID);
    m_archiveFolder = RegistryFolder;
    m_regFileName = regFileName;
    m_isTargetAppData = true;
}

void TOLRegistryCategory::InitForBackup()
{
    const auto *outlook = dynamic_cast<const TOutlookProfile *>(&Profile());
    // A profile that is not an Outlook profile gives empty text, and then no keys are listed. The
    // text is stored even when it fails the check, since OfficeVersionText exposes it and
    // TargetOfficeVersionText checks it again.
    m_officeVersionText = outlook ? OfficeVersionNumber(outlook->OfficeVersion()) : QString();
    if (!IsOfficeVersionText(m_officeVersionText))
        return;
    const QString officeKey = OfficeKeyOf(m_officeVersionText);
    // With m_onlyExistingKeys, a sub-key absent from this system is left out of the backup instead
    // of being exported empty.
    for (const QString &subKey : std::as_const(m_officeSubKeys))
        if (!m_onlyExistingKeys || RegKeyExists(HKEY_CURRENT_USER, officeKey + subKey))
            m_registryKeys.Add(HKEY_CURRENT_USER, officeKey + subKey);
}

QString TOLRegistryCategory::TargetOfficeVersionText() const
{
    // The target is the matching category of the running system. A missing target, one of another
    // class, or one without a valid version number all give empty text.
    const auto *target = dynamic_cast<const TOLRegistryCategory *>(SystemCategory());
    if (!target || !IsOfficeVersionText(target->OfficeVersionText()))
        return {};
    return target->OfficeVersionText();
}

TRegistryKeys TOLRegistryCategory::RestoreKeys() const
{
    TRegistryKeys keys;
    const QString version = TargetOfficeVersionText();
    if (version.isEmpty())
        return keys;
    for (const QString &subKey : std::as_const(m_officeSubKeys))
        keys.Add(HKEY_CURRENT_USER, OfficeKeyOf(version) + subKey);
    return keys;
}

int TOLRegistryCategory::PrepareImport(const QString &regFile)
{
    const QString version = TargetOfficeVersionText();
    if (version.isEmpty())
        return 0;
    // When the file cannot be opened, it is left as it is and the import goes on.
    const QString hostPath = platform::HostPath(regFile);
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    file.close();

    // The encoding is detected once and reused when writing, so a file read as UTF-16 goes back as
    // UTF-16 with its mark, and an ANSI file goes back as ANSI.
    const bool utf16 = bytes.startsWith(Utf16Mark);
    QString text;
    if (utf16) {
        QStringDecoder decoder(QStringDecoder::Utf16LE);
        text = decoder.decode(bytes.mid(Utf16Mark.size()));
    } else {
        text = FromAnsi(bytes);
    }
    // Matching ignores case, so "hkey_current_user\software\…" is rewritten too. Only the
    // "Office\<n>.0\" part followed by a backslash is replaced:
    // "[HKEY_CURRENT_USER\Software\Microsoft\Office\12.0\Outlook\Options]" with target "14.0"
    // becomes "…\Office\14.0\Outlook\Options]".
    static const QRegularExpression officeKey(
        QStringLiteral("HKEY_CURRENT_USER\\\\Software\\\\Microsoft\\\\Office\\\\\\d{1,2}\\.0\\\\"),
        QRegularExpression::CaseInsensitiveOption);
    const QString rewritten =
        ReplacedLiterally(text, officeKey, QStringLiteral("HKEY_CURRENT_USER") + OfficeKeyOf(version));
    // When nothing changed (for example, the backup already used the target version), the file is
    // not rewritten at all.
    if (rewritten == text)
        return 0;
    QByteArray output;
    if (utf16) {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        output = Utf16Mark + QByteArray(encoder.encode(rewritten));
    } else {
        output = ToAnsi(rewritten);
    }
    platform::WriteFileAtomically(hostPath, output);
    return 0;
}

bool TOLRegistryCategory::FinishRestore()
{
    // Without an Office version here the settings have no key to go into.
    if (TargetOfficeVersionText().isEmpty()) {
        // Errors from an earlier run are dropped first. Each restored file that still exists is
        // reported, and the restore counts as successful only when none remain.
        m_restoreErrors.clear();
        for (const QString &file : std::as_const(m_restoredFiles))
            if (FileExistsQuiet(file))
                m_restoreErrors << GlobalStringFmt(NoTargetOfficeVersion, {file, m_caption});
        return m_restoreErrors.isEmpty();
    }
    // With a known version, the ordinary registry restore runs.
    return TBasicRegistryCategory::FinishRestore();
}

void TOLCategories::SetIdentity()
{
    // The second argument is the caption's string ID passed to GlobalString.
    Identify(QStringLiteral("OL_Categories"), 22017, QStringLiteral("Categories.reg"));
    m_officeSubKeys = QStringList{QStringLiteral("Outlook\\Categories\\")};
    // Only the category key that exists is backed up, while RestoreKeys still names it whether it
    // exists on the target or not.
    m_onlyExistingKeys = true;
}

void TOLSettings::SetIdentity()
{
    Identify(QStringLiteral("OL_Settings"), 10031, QStringLiteral("Settings.reg"));
    // These seven keys are listed on backup whether they exist or not, since m_onlyExistingKeys
    // stays false.
    m_officeSubKeys = QStringList{QStringLiteral("Common\\MailSettings"), QStringLiteral("Common\\Toolbars"),
                                  QStringLiteral("Outlook\\Options"),     QStringLiteral("Outlook\\Preferences"),
                                  QStringLiteral("Outlook\\Printing"),    QStringLiteral("Outlook\\Search"),
                                  QStringLiteral("Outlook\\Security")};
}
