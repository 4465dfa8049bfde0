#pragma once

#if defined(__SANITIZE_THREAD__)
#define QUADDLE_THREAD_SANITIZER
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUADDLE_THREAD_SANITIZER
#endif
#endif

#if defined(QUADDLE_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {

/// Announces to ThreadSanitizer a hand-over from one thread to another that
/// goes through Qt: the thread pool's queue and the event loop's posted
/// events. Qt orders them with locks of its own, which the sanitizer cannot
/// see unless Qt is built with it too, so everything the receiving thread
/// reads of what the sender wrote would look like a race, and a real race in
/// the work would hide among those. The sender calls `release` with an
/// address both sides know once it has written everything it hands over, the
/// receiver `acquire` with the same address before it reads any of it.
/// Nothing in other builds.
class ThreadHandOver
{
public:
    static void release([[maybe_unused]] const void *address)
    {
#if defined(QUADDLE_THREAD_SANITIZER)
        __tsan_release(const_cast<void *>(address));
#endif
    }

    static void acquire([[maybe_unused]] const void *address)
    {
#if defined(QUADDLE_THREAD_SANITIZER)
        __tsan_acquire(const_cast<void *>(address));
#endif
    }
};

} // namespace platform
