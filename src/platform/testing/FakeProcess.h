#pragma once

#include "core/ScopedOverride.h"
#include "system/Process.h"

#include <functional>
#include <vector>

namespace platform {

/// Test double: while it lives, programs are recorded instead of run, and
/// end as the handler says (exit status 0 without one).
class FakeProcess final : public Process::Override
{
public:
    using Handler = std::function<Result<Process::Termination>(const Process::Request &)>;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const std::vector<Process::Request> &requests() const { return m_requests; }

    Result<Process::Termination> run(const Process::Request &request) override
    {
        m_requests.push_back(request);
        return m_handler ? m_handler(request) : Process::Termination{};
    }

private:
    Handler m_handler;
    std::vector<Process::Request> m_requests;
    ScopedOverride<Process::Override> m_override{ this };
};

} // namespace platform
