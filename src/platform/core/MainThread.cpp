/*
 * Compares the calling thread with the application object's thread and ends the process through
 * qFatal when they differ.
 */
#include "core/MainThread.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

void assertMainThread(const char *entryPoint)
{
    const auto *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread())
        qFatal("%s runs on the main thread only, and was called from another thread", entryPoint);
}

} // namespace platform
