#pragma once

namespace platform {

// Makes room for `count` more open files than the process holds besides,
// raising its soft limit up to the hard one when needed. False when the hard
// limit is too low.
bool AllowOpenFiles(int count);

} // namespace platform
