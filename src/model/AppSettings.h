#pragma once

#include <QObject>

namespace platform {
class LoginItemService;
class UserDefaults;
} // namespace platform

/// The application's settings. Stored fields are read from the user defaults
/// once, when the object is created, and written back the moment they are
/// set, also when the value does not change. miniMode and searchHidden are not
/// stored: they follow the browser's width.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    static constexpr double defaultPopoverWidth = 720;
    static constexpr double defaultPopoverHeight = 460;
    /// Below these widths the browser is mini, and the search field hidden.
    static constexpr double miniModeWidth = 516;
    static constexpr double searchFieldWidth = 700;

    AppSettings(platform::UserDefaults &defaults, platform::LoginItemService &loginItem,
                QObject *parent = nullptr);

    /// The settings of the standard user defaults and this application's
    /// login item.
    static AppSettings &shared();

    bool searchHidden() const { return m_searchHidden; }
    void setSearchHidden(bool hidden);
    bool miniMode() const { return m_miniMode; }
    void setMiniMode(bool mini);
    bool showMenuBarIcon() const { return m_showMenuBarIcon; }
    /// Hiding the icon also leaves popover mode, which needs it.
    void setShowMenuBarIcon(bool show);
    bool showInDock() const { return m_showInDock; }
    void setShowInDock(bool show);
    bool showWindowAtCursorOnHotkey() const { return m_showWindowAtCursorOnHotkey; }
    void setShowWindowAtCursorOnHotkey(bool atCursor);
    /// Read from the login item's status at creation; setting it registers
    /// or unregisters the login item.
    bool startAtLogin() const { return m_startAtLogin; }
    void setStartAtLogin(bool start);
    /// Popover mode also shows the menu-bar icon, which it hangs from.
    bool popoverMode() const { return m_popoverMode; }
    void setPopoverMode(bool popover);
    bool closePopoverOnOutsideClick() const { return m_closePopoverOnOutsideClick; }
    void setClosePopoverOnOutsideClick(bool close);
    /// In points; setting the width derives the layout mode from it.
    double popoverWidth() const { return m_popoverWidth; }
    void setPopoverWidth(double width);
    double popoverHeight() const { return m_popoverHeight; }
    void setPopoverHeight(double height);

    /// Derives miniMode and searchHidden from a browser width, writing each
    /// only when it changes; hiding the search field clears the search text.
    void updateLayoutMode(double width);

Q_SIGNALS:
    void searchHiddenChanged(bool hidden);
    void miniModeChanged(bool mini);
    void showMenuBarIconChanged(bool show);
    void showInDockChanged(bool show);
    void showWindowAtCursorOnHotkeyChanged(bool atCursor);
    void startAtLoginChanged(bool start);
    void popoverModeChanged(bool popover);
    void closePopoverOnOutsideClickChanged(bool close);
    void popoverWidthChanged(double width);
    void popoverHeightChanged(double height);

private:
    platform::UserDefaults &m_defaults;
    platform::LoginItemService &m_loginItem;

    bool m_searchHidden{ false };
    bool m_miniMode{ false };
    bool m_showMenuBarIcon{ true };
    bool m_showInDock{ false };
    bool m_showWindowAtCursorOnHotkey{ false };
    bool m_startAtLogin{ false };
    bool m_popoverMode{ false };
    bool m_closePopoverOnOutsideClick{ true };
    double m_popoverWidth{ defaultPopoverWidth };
    double m_popoverHeight{ defaultPopoverHeight };
};
