#pragma once

#include "PreferencesTab.h"

#include <QObject>
#include <QStringList>

class QAction;
class QActionGroup;
class QToolBar;
class PreferencesTabSelection;

/// Makes the preferences window's toolbar: one item per tab, identified by
/// the tab's raw value, and a choice of one of them selects that tab.
class PrefsToolbarDelegate : public QObject
{
    Q_OBJECT

public:
    static inline const QString toolbarIdentifier = QStringLiteral("QuaddlePreferencesToolbar");

    explicit PrefsToolbarDelegate(PreferencesTabSelection &selection, QObject *parent = nullptr);

    /// The tabs' raw values, in order; all are default, allowed and
    /// selectable.
    QStringList allItemIdentifiers() const;
    /// The item for an identifier; none for one that names no tab.
    QAction *item(const QString &identifier, QObject *parent);
    /// Selects the tab the item names; an identifier that names none
    /// changes nothing.
    void toolbarItemSelected(const QString &identifier);

    /// A toolbar of every item, the one named selected.
    QToolBar *makeToolbar(const QString &selected, QWidget *parent);

private:
    PreferencesTabSelection &m_selection;
};
