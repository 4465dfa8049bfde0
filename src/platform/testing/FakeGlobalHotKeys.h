#pragma once

#include "core/ScopedOverride.h"
#include "desktop/GlobalHotKeys.h"

#include <QList>

#include <optional>
#include <vector>

namespace platform {

/// Test double: while it lives, global shortcuts are held here instead of
/// by the desktop. A test presses them, and can make the desktop refuse
/// keys as another application holding them would.
class FakeGlobalHotKeys final : public GlobalHotKeys
{
public:
    struct Call
    {
        enum class Kind { grab, ungrab } kind;
        Shortcut shortcut;
        bool operator==(const Call &) const = default;
    };

    Status grab(const Shortcut &shortcut, Action action) override;
    void ungrab(const Shortcut &shortcut) override;

    /// Presses the shortcut in "another application"; false when nothing
    /// holds it.
    bool press(const Shortcut &shortcut);

    /// While set, grabs of the shortcut fail with this text.
    void refuse(const Shortcut &shortcut, const QString &error);
    /// While set, every grab fails with this text (no global shortcuts at all).
    void setUnavailable(const std::optional<QString> &error) { m_unavailable = error; }

    QList<Shortcut> held() const;
    bool isHeld(const Shortcut &shortcut) const;
    const std::vector<Call> &calls() const { return m_calls; }

private:
    struct Entry
    {
        Shortcut shortcut;
        Action action;
    };

    std::vector<Entry> m_held;
    std::vector<Call> m_calls;
    std::vector<std::pair<Shortcut, QString>> m_refused;
    std::optional<QString> m_unavailable;
    ScopedOverride<GlobalHotKeys> m_override{ this };
};

} // namespace platform
