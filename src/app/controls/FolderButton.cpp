/*
 * Builds the folder tool button and runs the folder choice behind it. ChooseFolder picks a
 * starting point from the request, either the nearest existing folder at or above the current one
 * or a default folder, and opens the browser. It then refuses a non-empty folder when the options
 * demand it, showing a message with the path. Chosen folders are handed on with a trailing
 * delimiter added by FolderWithDelimiter.
 */
#include "app/controls/FolderButton.h"

#include "app/controls/SkinPictures.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "platform/Paths.h"
#include "zip/ZipLib.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>

namespace {

constexpr int SelectFolderText = 4501;
constexpr int FolderNotEmptyText = 4500;

QIcon FolderIcon()
{
    const QImage both = LoadSkinPicture(QString::fromLatin1(SkinNames::FolderIcon));
    // The picture holds two halves side by side. With an odd width the last column belongs to
    // neither half; for example, width 33 gives halves covering columns 0–15 and 16–31.
    const int half = both.width() / 2;
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(both.copy(0, 0, half, both.height())), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(both.copy(half, 0, half, both.height())), QIcon::Disabled);
    return icon;
}

QString DefaultFolder(TDefaultDir defaultDir)
{
    switch (defaultDir) {
    case TDefaultDir::ddDesktop:
        return GetDesktopFolder();
    case TDefaultDir::ddPersonal:
        return GetMyDocumentsFolder();
    case TDefaultDir::ddFavorites:
        return GetFavoritesFolder();
    case TDefaultDir::ddTemp:
        return GetTempFolder();
    case TDefaultDir::ddAppData:
        return GetAppDataFolder();
    case TDefaultDir::ddLocalAppData:
        return GetLocalAppDataFolder();
    }
    // A value outside the enumeration falls back to the desktop.
    return GetDesktopFolder();
}

// The folder the control shows, or, while it is not made yet, the nearest
// folder above it that exists; empty when none does.
QString NearestExistingFolder(QString folder)
{
    // Either separator counts. For example, a missing "C:\a\b\" is trimmed to "C:\a\b" and cut to
    // "C:\a\", which is then tested in turn. A path with no separator left becomes empty, which
    // ends the loop.
    while (!folder.isEmpty() && !zip::DirectoryExists(folder)) {
        while (folder.endsWith(u'\\') || folder.endsWith(u'/'))
            folder.chop(1);
        const qsizetype cut = std::max(folder.lastIndexOf(u'\\'), folder.lastIndexOf(u'/'));
        folder = cut < 0 ? QString() : folder.left(cut + 1);
    }
    return folder;
}

} // namespace

TFolderButton::TFolderButton(QWidget *parent)
    : QToolButton(parent)
{
    setIcon(FolderIcon());
    setAutoRaise(false);
    setAccessibleName(GlobalString(SelectFolderText));
    setToolTip(GlobalString(SelectFolderText));
}

std::optional<QString> ChooseFolder(const TFolderRequest &request)
{
    // Only dmShowRecent starts from the current folder; every other mode starts in the default
    // folder.
    const QString shown = request.dirMode == TDirMode::dmShowRecent ? NearestExistingFolder(request.directory)
                                                                      : QString();
    const QString start = shown.isEmpty() ? DefaultFolder(request.defaultDir) : shown;
    const QString chosen = FolderWithDelimiter(BrowseForFolder(request.caption, start));
    // An empty result means nothing was chosen.
    if (chosen.isEmpty())
        return std::nullopt;
    if (request.options.testFlag(TFolderSelectionOption::fsoNoEmptyFolderSelection) && !IsFolderEmpty(chosen)) {
        // The message shows the path in the platform's form.
        ShowErrorMessageFmt(FolderNotEmptyText, {platform::ShownPath(chosen)});
        return std::nullopt;
    }
    return chosen;
}

QString FolderWithDelimiter(const QString &folder)
{
    return AddTrailingBackslash(folder);
}
