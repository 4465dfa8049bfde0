/*
 * Copies the preferences from the user defaults into members at construction; from then on a
 * setter changes the member, stores it if it is persistent, and emits, so a slot that reads the
 * getter sees the new value. Follow-up work comes after the signal: the menu-bar icon and popover
 * mode setters adjust each other, the login setter changes the login item, and the width setter
 * derives the layout flags, which can also clear the shared browser's search text.
 */
#include "AppSettings.h"

#include "BrowserState.h"
#include "LoginItem.h"
#include "SettingsWriteLog.h"
#include "core/SharedInstance.h"
#include "settings/LoginItemService.h"
#include "settings/UserDefaults.h"

namespace {

// The keys are the names under which values are saved: renaming one leaves the saved value unread,
// and the setting starts from its default again.
const QString kShowMenuBarIcon = QStringLiteral("showMenuBarIcon");
const QString kShowInDock = QStringLiteral("showInDock");
const QString kShowWindowAtCursorOnHotkey = QStringLiteral("showWindowAtCursorOnHotkey");
const QString kStartAtLogin = QStringLiteral("startAtLogin");
const QString kPopoverMode = QStringLiteral("popoverMode");
const QString kClosePopoverOnOutsideClick = QStringLiteral("closePopoverOnOutsideClick");
const QString kPopoverWidth = QStringLiteral("popoverWidth");
const QString kPopoverHeight = QStringLiteral("popoverHeight");

/// A Boolean whose default is true: only a stored value turns it off.
bool boolDefaultingToTrue(const platform::UserDefaults &defaults, const QString &key)
{
    // Asking contains() first tells a stored false from no value at all.
    return defaults.contains(key) ? defaults.boolForKey(key) : true;
}

/// A size: 0, negative or absent gives the default.
double size(const platform::UserDefaults &defaults, const QString &key, double fallback)
{
    const double stored = defaults.doubleForKey(key);
    // There is no upper limit: a stored 300 is used as it is, while a stored 0 for the width gives
    // 720. NaN fails the comparison too and gives the fallback.
    return stored > 0 ? stored : fallback;
}

} // namespace

AppSettings::AppSettings(platform::UserDefaults &defaults, platform::LoginItemService &loginItem,
                         QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_loginItem(loginItem)
{
    // The members are assigned directly, not through the setters, so loading writes nothing back
    // and emits nothing.
    m_showMenuBarIcon = boolDefaultingToTrue(m_defaults, kShowMenuBarIcon);
    m_showInDock = m_defaults.boolForKey(kShowInDock);
    m_showWindowAtCursorOnHotkey = m_defaults.boolForKey(kShowWindowAtCursorOnHotkey);
    m_popoverMode = m_defaults.boolForKey(kPopoverMode);
    m_closePopoverOnOutsideClick = boolDefaultingToTrue(m_defaults, kClosePopoverOnOutsideClick);
    m_popoverWidth = size(m_defaults, kPopoverWidth, defaultPopoverWidth);
    m_popoverHeight = size(m_defaults, kPopoverHeight, defaultPopoverHeight);
    // Both limits are exclusive: 700 still shows the search field, 600 hides it, and 500 is mini
    // as well. Setting the flags here instead of calling updateLayoutMode() keeps the browser
    // state out of construction.
    m_searchHidden = m_popoverWidth < searchFieldWidth;
    m_miniMode = m_popoverWidth < miniModeWidth;

    // The system's login item is the truth; the stored key only speaks for a
    // status this code does not know.
    using Status = platform::LoginItemService::Status;
    switch (m_loginItem.status()) {
    case Status::notRegistered:
    case Status::notFound:
        m_startAtLogin = false;
        break;
    case Status::enabled:
    // A login item that still waits for the user's approval counts as on, since it has been
    // registered.
    case Status::requiresApproval:
        m_startAtLogin = true;
        break;
    default:
        m_startAtLogin = m_defaults.boolForKey(kStartAtLogin);
        break;
    }
}

AppSettings &AppSettings::shared()
{
    return platform::SharedInstance<AppSettings>::get([] {
        return new AppSettings(platform::UserDefaults::standard(),
                               platform::LoginItemService::shared());
    });
}

// Changes the flag only. The search text is cleared by updateLayoutMode(), so a direct call leaves
// it in place.
void AppSettings::setSearchHidden(bool hidden)
{
    m_searchHidden = hidden;
    Q_EMIT searchHiddenChanged(m_searchHidden);
}

void AppSettings::setMiniMode(bool mini)
{
    m_miniMode = mini;
    Q_EMIT miniModeChanged(m_miniMode);
}

void AppSettings::setShowMenuBarIcon(bool show)
{
    m_showMenuBarIcon = show;
    SettingsWriteLog::report(m_defaults.setBool(kShowMenuBarIcon, show));
    Q_EMIT showMenuBarIconChanged(m_showMenuBarIcon);
    // The icon flag is already false here, and setPopoverMode(false) calls back only when turning
    // the mode on, so the two setters cannot loop.
    if (!m_showMenuBarIcon && m_popoverMode)
        setPopoverMode(false);
}

void AppSettings::setShowInDock(bool show)
{
    m_showInDock = show;
    SettingsWriteLog::report(m_defaults.setBool(kShowInDock, show));
    Q_EMIT showInDockChanged(m_showInDock);
}

void AppSettings::setShowWindowAtCursorOnHotkey(bool atCursor)
{
    m_showWindowAtCursorOnHotkey = atCursor;
    SettingsWriteLog::report(m_defaults.setBool(kShowWindowAtCursorOnHotkey, atCursor));
    Q_EMIT showWindowAtCursorOnHotkeyChanged(m_showWindowAtCursorOnHotkey);
}

void AppSettings::setStartAtLogin(bool start)
{
    m_startAtLogin = start;
    SettingsWriteLog::report(m_defaults.setBool(kStartAtLogin, start));
    Q_EMIT startAtLoginChanged(m_startAtLogin);
    // The member keeps what was asked for; the login item's own status is next read when the
    // settings are constructed.
    LoginItem::setEnabled(start, m_loginItem);
}

void AppSettings::setPopoverMode(bool popover)
{
    m_popoverMode = popover;
    SettingsWriteLog::report(m_defaults.setBool(kPopoverMode, popover));
    Q_EMIT popoverModeChanged(m_popoverMode);
    // The same pairing from the other side: with the icon hidden, this shows it, and the nested
    // call stops there because its own check needs a hidden icon.
    if (m_popoverMode && !m_showMenuBarIcon)
        setShowMenuBarIcon(true);
}

void AppSettings::setClosePopoverOnOutsideClick(bool close)
{
    m_closePopoverOnOutsideClick = close;
    SettingsWriteLog::report(m_defaults.setBool(kClosePopoverOnOutsideClick, close));
    Q_EMIT closePopoverOnOutsideClickChanged(m_closePopoverOnOutsideClick);
}

void AppSettings::setPopoverWidth(double width)
{
    m_popoverWidth = width;
    SettingsWriteLog::report(m_defaults.setDouble(kPopoverWidth, width));
    Q_EMIT popoverWidthChanged(m_popoverWidth);
    // Slots of popoverWidthChanged run before this and still see the layout flags of the previous
    // width.
    updateLayoutMode(m_popoverWidth);
}

void AppSettings::setPopoverHeight(double height)
{
    m_popoverHeight = height;
    SettingsWriteLog::report(m_defaults.setDouble(kPopoverHeight, height));
    Q_EMIT popoverHeightChanged(m_popoverHeight);
}

void AppSettings::updateLayoutMode(double width)
{
    const bool mini = width < miniModeWidth;
    // The setter emits on every call, so comparing first keeps a continuous resize from signalling
    // at each step.
    if (mini != m_miniMode)
        setMiniMode(mini);
    const bool hidden = width < searchFieldWidth;
    if (hidden != m_searchHidden) {
        setSearchHidden(hidden);
        // Otherwise the text would stay set with no field to edit it in. Going from 720 to 600
        // clears it once; widening again brings back an empty field.
        if (hidden)
            BrowserState::shared().setSearchText(QString());
    }
}
