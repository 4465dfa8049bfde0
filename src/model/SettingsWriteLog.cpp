/*
 * Holds the text of the last logged failure for the whole process; a success clears it, so the
 * same failure is logged anew.
 */
#include "SettingsWriteLog.h"

#include "core/Log.h"

namespace SettingsWriteLog {

namespace {
QString g_lastLogged;
}

void report(const platform::Status &written)
{
    if (written) {
        g_lastLogged.clear();
        return;
    }
    if (written.error() == g_lastLogged)
        return;
    g_lastLogged = written.error();
    platform::log(QStringLiteral("[Quaddle] %1").arg(written.error()));
}

} // namespace SettingsWriteLog
