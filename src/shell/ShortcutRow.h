#pragma once

#include "desktop/Shortcut.h"

#include <QWidget>

#include <optional>

class QPushButton;

namespace platform {
class ShortcutRecorder;
class Shortcuts;
} // namespace platform

/// The preferences' row of the global shortcut: "Toggle Quaddle:", the
/// recorder, and "Reset to Default" while another shortcut (or none) is set.
class ShortcutRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;
    /// The text of the small control size.
    static constexpr qreal kSmallControlTextSize = 11;

    explicit ShortcutRow(platform::Shortcuts &shortcuts, QWidget *parent = nullptr);

    /// The shortcut the row last read of the component.
    const std::optional<platform::Shortcut> &current() const { return m_current; }
    bool isAtDefault() const;

    platform::ShortcutRecorder *recorder() const { return m_recorder; }
    QPushButton *resetButton() const { return m_reset; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setCurrent(const std::optional<platform::Shortcut> &shortcut);

    platform::Shortcuts &m_shortcuts;
    std::optional<platform::Shortcut> m_current;
    platform::ShortcutRecorder *m_recorder{ nullptr };
    QPushButton *m_reset{ nullptr };
};
