#pragma once

namespace platform {

/// Sounds the system beep.
void beep();

/// Test double: while it lives, beeps are counted instead of sounded.
class BeepRecorder
{
public:
    BeepRecorder();
    ~BeepRecorder();
    BeepRecorder(const BeepRecorder &) = delete;
    BeepRecorder &operator=(const BeepRecorder &) = delete;

    int count() const { return m_count; }
    void record() { ++m_count; }

private:
    int m_count{ 0 };
    BeepRecorder *m_previous{ nullptr };
};

} // namespace platform
