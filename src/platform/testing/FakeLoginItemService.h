#pragma once

#include "settings/LoginItemService.h"

#include <optional>

namespace platform {

/// Test double: reports a settable status and fails on request. A change
/// that succeeds moves the status as the real item would.
class FakeLoginItemService final : public LoginItemService
{
public:
    explicit FakeLoginItemService(Status status = Status::notRegistered);

    Status status() const override { return m_status; }
    void setStatus(Status status) { m_status = status; }

    /// While set, registering (or unregistering) fails with this description.
    void setRegisterError(const std::optional<QString> &description);
    void setUnregisterError(const std::optional<QString> &description);

    Result<void> registerService() override;
    Result<void> unregisterService() override;

    int registerCount() const { return m_registerCount; }
    int unregisterCount() const { return m_unregisterCount; }

private:
    Status m_status{ Status::notRegistered };
    std::optional<QString> m_registerError;
    std::optional<QString> m_unregisterError;
    int m_registerCount{ 0 };
    int m_unregisterCount{ 0 };
};

} // namespace platform
