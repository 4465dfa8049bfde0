#include "desktop/Beep.h"

#include <QApplication>

namespace platform {

namespace {
BeepRecorder *g_recorder = nullptr;
}

void beep()
{
    if (g_recorder) {
        g_recorder->record();
        return;
    }
    QApplication::beep();
}

BeepRecorder::BeepRecorder()
    : m_previous(g_recorder)
{
    g_recorder = this;
}

BeepRecorder::~BeepRecorder()
{
    g_recorder = m_previous;
}

} // namespace platform
