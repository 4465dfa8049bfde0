#pragma once

#include "BrowserState.h"
#include "QLItem.h"
#include "windows/PreviewPanel.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QWidget;

/// Opens and closes the shared preview panel for one item, keeps it above
/// the browser's window, and, once attached to a browser state, makes a
/// visible panel follow the selection. Main thread only.
class QuickLookCoordinator : public QObject, public platform::PreviewPanelDataSource
{
    Q_OBJECT

public:
    explicit QuickLookCoordinator(QObject *parent = nullptr);
    ~QuickLookCoordinator() override;

    static QuickLookCoordinator &shared();

    /// The item the panel shows, or none.
    const QLItem *item() const { return m_item.get(); }
    BrowserState *boundState() const { return m_boundState; }

    /// Closes the panel when it shows this very URL; otherwise shows the URL
    /// in it and brings it to the front above the browser's window.
    void toggle(const QUrl &url);
    /// Follows the state's selection from now on (while the panel is visible).
    /// Attaching the state it already follows changes nothing.
    void attach(BrowserState &state);

    int numberOfPreviewItems(const platform::PreviewPanel &panel) const override;
    const platform::PreviewItem *previewItem(const platform::PreviewPanel &panel,
                                             int index) const override;

private:
    void selectionChanged(const std::optional<QUrl> &url);
    /// The first visible window, in the application's window order, that
    /// passes the browser-window test.
    static QWidget *pickerParentWindow();

    std::unique_ptr<QLItem> m_item;
    QMetaObject::Connection m_cancellable;
    QPointer<BrowserState> m_boundState;
    /// The panel this coordinator made itself the data source of.
    QPointer<platform::PreviewPanel> m_panel;
};
