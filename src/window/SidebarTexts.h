#pragma once

#include <QString>

/// The sidebar's texts that speak of the file manager and of the permission
/// to read its favorites. There is no settings pane here that grants an
/// application access to files: the one thing that keeps the favorites from
/// being read is the permissions of the file or of a folder on its way,
/// which the file manager shows and changes, so the texts say that and the
/// buttons open the file manager at that item.
class SidebarTexts
{
public:
    SidebarTexts() = delete;

    /// "Sync with Files"
    static QString syncTitle();
    /// "Mirror your Files sidebar favorites here."
    static QString syncExplanation();
    /// The footer's warning while the favorites file cannot be read.
    static QString accessNeeded();
    /// The footer's and the alert's button that shows the blocking item.
    static QString showBlockingItem();
    static QString accessAlertTitle();
    /// The alert's text, naming the file that cannot be read.
    static QString accessAlertText(const QString &favoritesFile);
};
