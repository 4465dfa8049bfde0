#pragma once

#include <utility>

namespace platform {

/// The process-wide slot where a test double of a service stands in for the
/// real one. The service asks `OverrideSlot<Its::Override>::current()` and
/// uses the double when there is one.
template<typename Service>
class OverrideSlot
{
public:
    static Service *current() { return s_current; }

private:
    template<typename>
    friend class ScopedOverride;
    static inline Service *s_current = nullptr;
};

/// Puts a replacement in the service's slot for as long as it lives, then
/// puts back whatever was there before, so that doubles nest.
template<typename Service>
class ScopedOverride
{
public:
    explicit ScopedOverride(Service *replacement)
        : m_previous(std::exchange(OverrideSlot<Service>::s_current, replacement))
    {}
    ~ScopedOverride() { OverrideSlot<Service>::s_current = m_previous; }
    ScopedOverride(const ScopedOverride &) = delete;
    ScopedOverride &operator=(const ScopedOverride &) = delete;

private:
    Service *m_previous;
};

} // namespace platform
