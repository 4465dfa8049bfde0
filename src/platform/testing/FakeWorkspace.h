#pragma once

#include "core/ScopedOverride.h"
#include "desktop/Workspace.h"

#include <vector>

namespace platform {

/// Test double: while it lives, every call of Workspace is recorded here
/// and nothing is opened or started. Icons are still computed.
class FakeWorkspace final : public Workspace::Override
{
public:
    enum class Call { open, activateFileViewerSelecting, icon, openInTerminal };
    struct Record
    {
        Call call;
        QList<QUrl> urls;
        bool operator==(const Record &) const = default;
    };

    const std::vector<Record> &calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    /// What open() and openInTerminal() answer.
    void setSucceeds(bool succeeds) { m_succeeds = succeeds; }

    bool open(const QUrl &url) override;
    void activateFileViewerSelecting(const QList<QUrl> &urls) override;
    void iconRequested(const QString &path) override;
    bool openInTerminal(const QUrl &folder) override;

private:
    std::vector<Record> m_calls;
    bool m_succeeds{ true };
    ScopedOverride<Workspace::Override> m_override{ this };
};

} // namespace platform
