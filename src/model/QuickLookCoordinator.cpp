/*
 * Supplies the shared preview panel with at most one item and keeps it in step with a browser
 * state's selection. toggle() opens or closes the panel for a URL, while attach() connects a state
 * whose selection changes replace the item as long as the panel is visible. The panel gets the
 * item through the data source methods, so reloadData() follows each replacement of m_item.
 */
#include "QuickLookCoordinator.h"

#include "BrowserState.h"
#include "core/SharedInstance.h"
#include "windows/ApplicationWindows.h"
#include "windows/BrowserWindowTest.h"

#include <QWidget>

using platform::PreviewPanel;

QuickLookCoordinator::QuickLookCoordinator(QObject *parent)
    : QObject(parent)
{}

QuickLookCoordinator::~QuickLookCoordinator()
{
    // The panel holds its data source weakly; leave it none rather than
    // dangling.
    if (m_panel && m_panel->dataSource() == this) {
        m_panel->setDataSource(nullptr);
        m_panel->reloadData();
    }
}

QuickLookCoordinator &QuickLookCoordinator::shared()
{
    return platform::SharedInstance<QuickLookCoordinator>::get(
            [] { return new QuickLookCoordinator; });
}

void QuickLookCoordinator::toggle(const QUrl &url)
{
    auto *panel = PreviewPanel::shared();
    if (!panel)
        return;
    // Only the URL already shown closes the panel; another URL replaces the item and leaves the
    // panel open.
    if (panel->isVisible() && m_item && m_item->url() == url) {
        panel->orderOut();
        return;
    }
    m_item = std::make_unique<QLItem>(url);
    m_panel = panel;
    panel->setDataSource(this);
    panel->reloadData();

    if (auto *parent = pickerParentWindow(); parent && panel->parentWindow() != parent)
        panel->setParentWindow(parent);
    panel->makeKeyAndOrderFront();
}

void QuickLookCoordinator::attach(BrowserState &state)
{
    if (m_boundState == &state)
        return;
    m_boundState = &state;
    // The earlier state is disconnected first, so that only the latest one drives the panel.
    disconnect(m_cancellable);
    m_cancellable = connect(&state, &BrowserState::selectionChanged, this,
                            &QuickLookCoordinator::selectionChanged);
    // The signal reports later changes only, so the present selection is applied by hand.
    selectionChanged(state.selection());
}

void QuickLookCoordinator::selectionChanged(const std::optional<QUrl> &url)
{
    auto *panel = PreviewPanel::shared();
    if (!panel || !panel->isVisible())
        return;
    m_item = url ? std::make_unique<QLItem>(*url) : nullptr;
    panel->reloadData();
}

QWidget *QuickLookCoordinator::pickerParentWindow()
{
    for (auto *window : platform::applicationWindows()) {
        if (window->isVisible() && platform::BrowserWindowTest::passes(window))
            return window;
    }
    return nullptr;
}

int QuickLookCoordinator::numberOfPreviewItems(const PreviewPanel &) const
{
    return m_item ? 1 : 0;
}

const platform::PreviewItem *QuickLookCoordinator::previewItem(const PreviewPanel &, int) const
{
    // The pointer is borrowed: it is valid until m_item is next replaced, and null when there is
    // no item.
    return m_item.get();
}
