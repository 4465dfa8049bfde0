#pragma once

#include "events/EventMonitors.h"

#include <functional>
#include <optional>

/// The key-down monitor a listing keeps while it is on screen: installing
/// first removes the one left installed, and the monitor goes with its
/// keeper, so that none outlives the listing that it calls.
class ListingKeyMonitor
{
public:
    /// True when the key is consumed: the window does not get it.
    using Handler = std::function<bool(const platform::KeyEvent &)>;

    ListingKeyMonitor() = default;
    ~ListingKeyMonitor() { remove(); }
    ListingKeyMonitor(const ListingKeyMonitor &) = delete;
    ListingKeyMonitor &operator=(const ListingKeyMonitor &) = delete;

    /// The monitor is skipped once the owner is destroyed.
    void install(const QObject *owner, Handler handleKey);
    void remove();
    bool isInstalled() const { return m_token.has_value(); }

private:
    std::optional<platform::EventMonitorToken> m_token;
};
