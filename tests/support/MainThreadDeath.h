#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <thread>

/// Calls a main-thread-only entry point on the main thread, where it must
/// run, then expects a debug build to stop when another thread calls it.
/// Skips the rest in a release build, which does not check.
inline void expectMainThreadOnly(const std::function<void()> &call)
{
    call();
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread(call).join(), "runs on the main thread only");
#endif
}
