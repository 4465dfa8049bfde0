/*
 * Simulates a login item whose status moves only when a change succeeds. An error that is set
 * stays in force for each later call until it is cleared with nullopt.
 */
#include "testing/FakeLoginItemService.h"

namespace platform {

FakeLoginItemService::FakeLoginItemService(Status status)
    : m_status(status)
{}

void FakeLoginItemService::setRegisterError(const std::optional<QString> &description)
{
    m_registerError = description;
}

void FakeLoginItemService::setUnregisterError(const std::optional<QString> &description)
{
    m_unregisterError = description;
}

Result<void> FakeLoginItemService::registerService()
{
    // Counted before the error check, so failed attempts are included.
    ++m_registerCount;
    if (m_registerError)
        return fail(*m_registerError);
    m_status = Status::enabled;
    return {};
}

Result<void> FakeLoginItemService::unregisterService()
{
    ++m_unregisterCount;
    if (m_unregisterError)
        return fail(*m_unregisterError);
    m_status = Status::notRegistered;
    return {};
}

} // namespace platform
