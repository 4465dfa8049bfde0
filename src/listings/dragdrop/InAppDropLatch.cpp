/*
 * Keeps the flag at file scope, so all callers share one value.
 */
#include "dragdrop/InAppDropLatch.h"

namespace {
bool g_armed = false;
}

bool InAppDropLatch::armed()
{
    return g_armed;
}

void InAppDropLatch::setArmed(bool armed)
{
    g_armed = armed;
}
