#pragma once

#include <QByteArray>

#include <optional>

namespace platform {

// Protects a secret for the current user, as Windows' per-user data
// protection does: AES-256-GCM under a random key of the user kept in
// $XDG_DATA_HOME/serravel/ (readable by the user alone, made on first use).
// Nothing when the key cannot be made or read.
std::optional<QByteArray> ProtectData(const QByteArray &secret);

// The secret of a protected blob; nothing when the blob is damaged, was made
// with another key or the key is missing.
std::optional<QByteArray> UnprotectData(const QByteArray &blob);

} // namespace platform
