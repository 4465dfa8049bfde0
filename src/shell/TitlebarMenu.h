#pragma once

#include <QWidget>

class AppSettings;
class HotkeyCaps;
class QAction;
class QMenu;
class QToolButton;

namespace platform {
class Shortcuts;
}

/// The controls at the trailing end of the browser's title area: the
/// global shortcut as key caps (not while the mini browser is shown), the
/// switch between the tray popover and the floating window, and the
/// overflow menu with "Preferences…", "Check for Updates…" and "Quit
/// Quaddle". It holds nothing of its own and follows the settings.
class TitlebarMenu : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 4;
    static constexpr int kCapsTrailingInset = 4;
    static constexpr int kTrailingInset = 10;
    static constexpr int kControlSide = 22;
    static constexpr int kSymbolSize = 14;

    explicit TitlebarMenu(AppSettings &settings, QWidget *parent = nullptr);
    TitlebarMenu(AppSettings &settings, platform::Shortcuts &shortcuts, QWidget *parent = nullptr);

    HotkeyCaps *hotkeyCaps() const { return m_caps; }
    /// Whether the key caps are part of the row (not while mini).
    bool showsHotkeyCaps() const;
    QToolButton *popoverToggle() const { return m_popoverToggle; }
    QToolButton *overflowButton() const { return m_overflowButton; }
    QMenu *overflowMenu() const { return m_overflowMenu; }
    /// The symbol the toggle shows now.
    const QString &popoverToggleSymbol() const { return m_toggleSymbol; }

private:
    void update();

    AppSettings &m_settings;
    QWidget *m_capsHolder{ nullptr };
    HotkeyCaps *m_caps{ nullptr };
    QToolButton *m_popoverToggle{ nullptr };
    QToolButton *m_overflowButton{ nullptr };
    QMenu *m_overflowMenu{ nullptr };
    QString m_toggleSymbol;
};
