#include "desktop/GlobalHotKeys.h"

#include "core/ScopedOverride.h"
#include "x11/X11Connection.h"
#include "x11/X11HotKeys.h"

namespace platform {

namespace {

/// Where the application runs on a display that is not X (offscreen,
/// Wayland), there is nothing that grabs keys for it.
class UnavailableHotKeys final : public GlobalHotKeys
{
public:
    Status grab(const Shortcut &shortcut, Action) override
    {
        return fail(QStringLiteral("Global shortcuts need an X11 display; %1 can't be used "
                                   "from other applications here.")
                            .arg(shortcut.displayText()));
    }
    void ungrab(const Shortcut &) override {}
};

} // namespace

GlobalHotKeys &GlobalHotKeys::system()
{
    static GlobalHotKeys *const service = []() -> GlobalHotKeys * {
        if (X11Connection *connection = X11Connection::application())
            return new X11HotKeys(*connection);
        return new UnavailableHotKeys;
    }();
    return *service;
}

GlobalHotKeys &GlobalHotKeys::current()
{
    if (GlobalHotKeys *stand = OverrideSlot<GlobalHotKeys>::current())
        return *stand;
    return system();
}

} // namespace platform
