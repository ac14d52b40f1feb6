#include "app/controls/FolderButton.h"

#include "app/controls/SkinPictures.h"
#include "functions/ZqFileFunctions.h"
#include "functions/ZqGlobalStringIDs.h"
#include "functions/ZqMessageFunctions.h"
#include "functions/ZqRegistryFunctions.h"
#include "zip/ZipLib.h"

#include <QIcon>
#include <QPixmap>

namespace {

constexpr int SelectFolderText = 4501;
constexpr int FolderNotEmptyText = 4500;

QIcon FolderIcon()
{
    const QImage both = LoadSkinPicture(QString::fromLatin1(SkinNames::FolderIcon));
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
    return GetDesktopFolder();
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
    const bool recent = request.dirMode == TDirMode::dmShowRecent && !request.directory.isEmpty()
                        && zip::DirectoryExists(request.directory);
    const QString start = recent ? request.directory : DefaultFolder(request.defaultDir);
    const QString chosen = FolderWithDelimiter(BrowseForFolder(request.caption, start));
    if (chosen.isEmpty())
        return std::nullopt;
    if (request.options.testFlag(TFolderSelectionOption::fsoNoEmptyFolderSelection) && !IsFolderEmpty(chosen)) {
        ShowErrorMessageFmt(FolderNotEmptyText, {chosen});
        return std::nullopt;
    }
    return chosen;
}

QString FolderWithDelimiter(const QString &folder)
{
    return AddTrailingBackslash(folder);
}
