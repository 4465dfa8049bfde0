#pragma once

#include "desktop/Shortcuts.h"

#include <QLineEdit>

#include <optional>

class QAction;

namespace platform {

/// The control that records a named global shortcut. A click starts
/// recording; the next key pressed with Ctrl, Alt or Super (or a function
/// key alone) becomes the name's shortcut, stored at once. Escape stops
/// recording without a change, Backspace or Delete clears the shortcut, and
/// so does the clear button while a shortcut is set. While it records, the
/// global shortcuts are given back, so that the current one can be typed
/// here too, and no other shortcut of the application takes the keys.
class ShortcutRecorder : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int kWidth = 130;

    ShortcutRecorder(Shortcuts &shortcuts, Shortcuts::Name name, QWidget *parent = nullptr);
    ~ShortcutRecorder() override;

    bool isRecording() const { return m_recording; }
    /// The name's shortcut as shown.
    std::optional<Shortcut> shortcut() const { return m_shortcuts.shortcut(m_name); }
    /// The clear button, shown while a shortcut is set.
    QAction *clearAction() const { return m_clear; }

Q_SIGNALS:
    /// The user recorded or cleared the shortcut; it is stored already.
    void shortcutChanged(const std::optional<Shortcut> &shortcut);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void startRecording();
    void stopRecording();
    void store(const std::optional<Shortcut> &shortcut);
    void showShortcut();

    Shortcuts &m_shortcuts;
    Shortcuts::Name m_name;
    QAction *m_clear{ nullptr };
    bool m_recording{ false };
};

} // namespace platform
