/*
 * Builds the toolbar from the list of tabs and turns a click on an item into a change of the
 * shared selection. Each action carries its tab's raw value, which is turned back into a tab when
 * the action is triggered. Nothing here listens to the selection, so a change made elsewhere
 * leaves the checked item as it was.
 */
#include "PrefsToolbarDelegate.h"

#include "PreferencesTabSelection.h"
#include "desktop/Symbols.h"

#include <QAction>
#include <QActionGroup>
#include <QToolBar>

PrefsToolbarDelegate::PrefsToolbarDelegate(PreferencesTabSelection &selection, QObject *parent)
    : QObject(parent)
    , m_selection(selection)
{}

QStringList PrefsToolbarDelegate::allItemIdentifiers() const
{
    QStringList identifiers;
    for (PreferencesTab tab : PreferencesTabs::allCases())
        identifiers.append(PreferencesTabs::rawValue(tab));
    return identifiers;
}

// The parent given owns the new action. Callers must expect null for an identifier that names no
// tab.
QAction *PrefsToolbarDelegate::item(const QString &identifier, QObject *parent)
{
    const std::optional<PreferencesTab> tab = PreferencesTabs::fromRawValue(identifier);
    if (!tab)
        return nullptr;
    const QString title = PreferencesTabs::title(*tab);
    auto *action
            = new QAction(platform::Symbols::icon(PreferencesTabs::symbol(*tab)), title, parent);
    action->setObjectName(identifier);
    action->setIconText(title);
    action->setToolTip(title);
    action->setCheckable(true);
    // Uses triggered, which setChecked() doesn't emit, so checking the first item in makeToolbar()
    // leaves the selection alone.
    connect(action, &QAction::triggered, this,
            [this, identifier] { toolbarItemSelected(identifier); });
    return action;
}

void PrefsToolbarDelegate::toolbarItemSelected(const QString &identifier)
{
    if (const std::optional<PreferencesTab> tab = PreferencesTabs::fromRawValue(identifier))
        m_selection.setCurrent(*tab);
}

QToolBar *PrefsToolbarDelegate::makeToolbar(const QString &selected, QWidget *parent)
{
    auto *toolbar = new QToolBar(parent);
    toolbar->setObjectName(toolbarIdentifier);
    toolbar->setMovable(false);
    toolbar->setFloatable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    auto *group = new QActionGroup(toolbar);
    // Checking one item unchecks the others, and a click on the checked item can't leave the
    // toolbar without a choice.
    group->setExclusive(true);
    for (const QString &identifier : allItemIdentifiers()) {
        // Never null here, since the identifiers come from the same list of tabs that item()
        // searches.
        QAction *action = item(identifier, toolbar);
        group->addAction(action);
        toolbar->addAction(action);
        // An identifier that names no tab would leave every item unchecked.
        action->setChecked(identifier == selected);
    }
    return toolbar;
}
