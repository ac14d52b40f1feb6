#pragma once

#include <QFlags>

// The start folder of the folder browser when no usable folder is set.
enum class TDefaultDir { ddDesktop, ddPersonal, ddFavorites, ddTemp, ddAppData, ddLocalAppData };

// With dmShowRecent the browser starts in the current folder when it exists.
enum class TDirMode { dmShowDefault, dmShowRecent };

enum class TFolderSelectionOption { fsoNoEmptyFolderSelection = 0x1 };
Q_DECLARE_FLAGS(TFolderSelectionOptions, TFolderSelectionOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFolderSelectionOptions)
