#pragma once

#include <QtGlobal>

namespace platform {

/// Stops the process with a message naming the entry point when it is
/// called on a thread other than the application's main thread. Before the
/// application object exists there is no main thread to hold to.
void assertMainThread(const char *entryPoint);

} // namespace platform

/// At the top of every entry point of a main-thread-only service: a debug
/// build stops at the first call from another thread, where the race would
/// otherwise show far away and only now and then. Nothing in a release build.
#ifdef NDEBUG
#define QUADDLE_ASSERT_MAIN_THREAD() static_cast<void>(0)
#else
#define QUADDLE_ASSERT_MAIN_THREAD() ::platform::assertMainThread(Q_FUNC_INFO)
#endif
