/*
 * Backs up the folders of the notebooks OneNote lists as open in the current user's registry, one
 * recursive store per folder that exists, and gives Documents\OneNote Notebooks as the default
 * restore folder.
 */
#include "backup/outlook/OneNoteNotebooks.h"

#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqRegistryFunctions.h"
#include "zip/ZipLib.h"

#include <QRegularExpression>

namespace {

const QString OpenNotebooksKey = QStringLiteral("\\Software\\Microsoft\\Office\\14.0\\OneNote\\OpenNotebooks\\");

// On a drive, a network share or the host; anything else is taken below the
// documents folder, never below the program's working folder.
bool IsAbsolutePath(const QString &path)
{
    // Matches a drive root such as C:\, a UNC prefix of two backslashes, or a leading slash; a
    // name like Notes\Work does not match.
    static const QRegularExpression rooted(QStringLiteral("^([A-Za-z]:\\\\|\\\\\\\\|/)"));
    return rooted.match(path).hasMatch();
}

QString LastComponent(const QString &path)
{
    const QStringList components = path.split(u'\\', Qt::SkipEmptyParts);
    return components.isEmpty() ? QString() : components.last();
}

} // namespace

void TOneNoteNotebooks::SetIdentity()
{
    m_categoryID = QStringLiteral("OL_OneNoteNotebooks");
    m_caption = GlobalString(22037);
    m_archiveFolder = QStringLiteral("OneNote\\");
}

void TOneNoteNotebooks::InitForBackup()
{
    m_stores.clear();
    for (const QString &name : RegGetValueNames(HKEY_CURRENT_USER, OpenNotebooksKey)) {
        const QString registered = RegReadString(HKEY_CURRENT_USER, OpenNotebooksKey, name, QString());
        if (registered.isEmpty())
            continue;
        QString path = AddTrailingBackslash(registered);
        // A relative path is taken below the documents folder, as is one that does not exist where
        // it is.
        if (!IsAbsolutePath(path) || !zip::DirectoryExists(path))
            path = GetMyDocumentsFolder() + path;
        // A notebook whose folder is not found after that is left out of the backup.
        if (!zip::DirectoryExists(path))
            continue;
        TMFSFStoreRoot &store = AddStore(path);
        store.Recursive = true;
        store.FolderName = LastComponent(path);
    }
    // The base class's backup setup runs only after the store list has been rebuilt.
    TMSMFFilesCategory::InitForBackup();
}

QString TOneNoteNotebooks::DefaultRestoreFolder() const
{
    return GetMyDocumentsFolder() + QStringLiteral("OneNote Notebooks\\");
}
