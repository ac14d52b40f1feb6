#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The program's own artwork, drawn at build time into its resources. The
// names are the resource names the controls and the main window load.
namespace SkinNames {
inline constexpr const char *WizardHeader = "KelWizardHeaderJPG";
inline constexpr const char *WizardMain = "KelWizardMainJPG";
inline constexpr const char *WizardButton = "KelWizardButtonJPG";
inline constexpr const char *HelpIcon = "HelpIcon";
inline constexpr const char *Kel3ButtonNormal = "Kel3ButtonNormal";
inline constexpr const char *Kel3ButtonOver = "Kel3ButtonOver";
inline constexpr const char *FolderIcon = "FolderIcon";
// The large buttons of the backup wizard's method page.
inline constexpr const char *MethodButtonNormal = "MethodButtonNormal";
inline constexpr const char *MethodButtonOver = "MethodButtonOver";
inline constexpr const char *MethodButtonDisabled = "MethodButtonDisabled";
inline constexpr const char *BackupBtNormal = "Kel_EN_BackupBtNormal";
inline constexpr const char *BackupBtOver = "Kel_EN_BackupBtOver";
inline constexpr const char *RestoreBtNormal = "Kel_EN_RestoreBtNormal";
inline constexpr const char *RestoreBtOver = "Kel_EN_RestoreBtOver";
inline constexpr const char *AutoBackupBtNormal = "Kel_EN_AutoBackupBtNormal";
inline constexpr const char *AutoBackupBtOver = "Kel_EN_AutoBackupBtOver";
inline constexpr const char *ViewerBtNormal = "Kel_EN_ViewerBtNormal";
inline constexpr const char *ViewerBtOver = "Kel_EN_ViewerBtOver";
inline constexpr const char *TitleBar = "MainTitleBar";
inline constexpr const char *MainMenuBackground = "MainMenuBackground";
inline constexpr const char *MenuButtonNormal = "MenuButtonNormal";
inline constexpr const char *MenuButtonOver = "MenuButtonOver";
inline constexpr const char *MinimizeNormal = "AppMinBtNormal";
inline constexpr const char *MinimizeOver = "AppMinBtOver";
inline constexpr const char *MinimizeDown = "AppMinBtDown";
inline constexpr const char *CloseNormal = "AppCloseBtNormal";
inline constexpr const char *CloseOver = "AppCloseBtOver";
inline constexpr const char *CloseDown = "AppCloseBtDown";
inline constexpr const char *StatusDefault = "StatusGlyphDefault";
inline constexpr const char *StatusActive = "StatusGlyphActive";
inline constexpr const char *StatusFinished = "StatusGlyphFinished";
inline constexpr const char *StatusDisabled = "StatusGlyphDisabled";
inline constexpr const char *Logo = "KelLogo";
// The logo drawn large, for sharp desktop icons.
inline constexpr const char *LogoLarge = "KelLogoLarge";
// The icons of the two document types, drawn large.
inline constexpr const char *BackupFileIcon = "KelBackupFileIcon";
inline constexpr const char *ParameterFileIcon = "KelParameterFileIcon";
inline constexpr const char *FirefoxProfiles = "FirefoxProfilesPicture";
inline constexpr const char *ODRMTableHeader = "ODRMTableHeader";
inline constexpr const char *ODRMLine = "ODRMLine";
} // namespace SkinNames

// The program's logo at each size it is drawn, as the icon of its windows
// and of its desktop entry.
QIcon ProgramIcon();

// A picture of the program's resources by name; a null image when it is missing.
QImage LoadSkinPicture(const QString &name);
