/*
 * Hands each line to the installed LogOverride, or else writes it to standard error in the local
 * 8-bit encoding.
 */
#include "core/Log.h"

#include "core/ScopedOverride.h"

#include <cstdio>

namespace platform {

void log(const QString &line)
{
    if (auto *stand = OverrideSlot<LogOverride>::current()) {
        stand->log(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

} // namespace platform
