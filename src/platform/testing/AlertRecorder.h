#pragma once

#include "core/ScopedOverride.h"
#include "desktop/Alert.h"

#include <vector>

namespace platform {

/// Test double: while it lives, alerts are recorded and answered with the
/// chosen button instead of shown.
class AlertRecorder final : public Alert::Override
{
public:
    explicit AlertRecorder(int answer = 0)
        : m_answer(answer)
    {}

    const std::vector<Alert> &alerts() const { return m_alerts; }
    void setAnswer(int answer) { m_answer = answer; }

    int run(const Alert &alert) override
    {
        m_alerts.push_back(alert);
        return m_answer;
    }

private:
    std::vector<Alert> m_alerts;
    int m_answer{ 0 };
    ScopedOverride<Alert::Override> m_override{ this };
};

} // namespace platform
