#pragma once

#include "core/Result.h"

/// Where the model's failed settings writes go: the system log. The value
/// stays in memory for the run either way, so nothing else is shown.
namespace SettingsWriteLog {

/// Logs a failed write. A failure with the same text as the one logged last
/// is not logged again until a write succeeds, so that a drag that stores a
/// size on every move leaves one line, not hundreds.
void report(const platform::Status &written);

} // namespace SettingsWriteLog
