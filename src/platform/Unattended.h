#pragma once

#include <QString>

#include <chrono>

namespace platform {

// Whether the program can show windows: an X or a Wayland display is set, or
// QT_QPA_PLATFORM chooses Qt's platform.
bool HasDisplay();

// The display the program's windows go to, as set: DISPLAY, else
// WAYLAND_DISPLAY; empty when neither is set.
QString DisplayName();

// The platform QT_QPA_PLATFORM chooses, as set; empty when it is not set.
QString RequestedPlatform();

// Makes Qt draw its windows off screen; only before the application object exists.
void UseOffscreenPlatform();

// How long a message of an unattended run waits for a person before it
// closes by itself.
inline constexpr std::chrono::seconds DefaultUnattendedMessageTimeout{120};

// DefaultUnattendedMessageTimeout, unless SERRAVEL_UNATTENDED_MESSAGE_SECONDS
// holds other whole seconds (0 or more).
std::chrono::seconds UnattendedMessageTimeout();

} // namespace platform
