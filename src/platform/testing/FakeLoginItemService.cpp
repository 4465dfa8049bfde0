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

std::optional<LoginItemError> FakeLoginItemService::registerService()
{
    ++m_registerCount;
    if (m_registerError)
        return LoginItemError{ *m_registerError };
    m_status = Status::enabled;
    return std::nullopt;
}

std::optional<LoginItemError> FakeLoginItemService::unregisterService()
{
    ++m_unregisterCount;
    if (m_unregisterError)
        return LoginItemError{ *m_unregisterError };
    m_status = Status::notRegistered;
    return std::nullopt;
}

} // namespace platform
