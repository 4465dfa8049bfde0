#include "core/Log.h"

#include <cstdio>

namespace platform {

namespace {
LogRecorder *g_recorder = nullptr;
}

void log(const QString &line)
{
    if (g_recorder) {
        g_recorder->record(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

LogRecorder::LogRecorder()
    : m_previous(g_recorder)
{
    g_recorder = this;
}

LogRecorder::~LogRecorder()
{
    g_recorder = m_previous;
}

} // namespace platform
