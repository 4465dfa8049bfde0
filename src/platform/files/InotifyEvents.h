#pragma once

#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

/// Reads every event queued on a non-blocking inotify descriptor, handing
/// each to `visit` with its name (empty when the event has none), until the
/// queue is empty.
template<typename Visit>
void drainInotifyEvents(int descriptor, Visit &&visit)
{
    alignas(inotify_event) char buffer[16 * 1024];
    while (true) {
        const ssize_t length = ::read(descriptor, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            // Events are packed with names of any length: copied out, not
            // read in place, so that nothing is read unaligned.
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            const char *name = event.len > 0 ? buffer + offset + sizeof(inotify_event) : "";
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            visit(event, name);
        }
    }
}

} // namespace platform
