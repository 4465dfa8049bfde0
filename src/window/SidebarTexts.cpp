/*
 * Builds the sidebar's sync and permission wording afresh on each call, filling in the desktop's
 * file manager name where a text mentions it.
 */
#include "SidebarTexts.h"

#include "desktop/DesktopNames.h"

#include <QDir>

using platform::DesktopNames;

QString SidebarTexts::syncTitle()
{
    return QStringLiteral("Sync with %1").arg(DesktopNames::fileManager());
}

QString SidebarTexts::syncExplanation()
{
    return QStringLiteral("Mirror your %1 sidebar favorites here.")
            .arg(DesktopNames::fileManager());
}

QString SidebarTexts::accessNeeded()
{
    return QStringLiteral("Read permission needed");
}

QString SidebarTexts::showBlockingItem()
{
    return QStringLiteral("Show in %1").arg(DesktopNames::fileManager());
}

QString SidebarTexts::accessAlertTitle()
{
    return QStringLiteral("Read Permission Required");
}

QString SidebarTexts::accessAlertText(const QString &favoritesFile)
{
    QString shown = favoritesFile;
    const QString home = QDir::homePath();
    // The slash after the home path keeps a sibling from matching: with /home/ann as home,
    // /home/ann/x becomes ~/x and /home/annabel/x stays whole.
    if (shown.startsWith(home + QLatin1Char('/')))
        shown = QStringLiteral("~") + shown.mid(home.size());
    // The two-argument arg() fills both %1 places in one pass, so a %1 within the path is left
    // alone.
    return QStringLiteral("To read your %1 sidebar favorites, Quaddle needs permission to read "
                          "“%2”. Show it in %1 to change its permissions.")
            .arg(DesktopNames::fileManager(), shown);
}
