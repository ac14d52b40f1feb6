#pragma once

#include <QString>

namespace platform {

// $XDG_DATA_HOME, else ~/.local/share, as the freedesktop base directory rules say.
QString XdgDataHome();

// $XDG_CONFIG_HOME, else ~/.config, by the same rules.
QString XdgConfigHome();

} // namespace platform
