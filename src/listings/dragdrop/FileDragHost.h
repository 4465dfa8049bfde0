#pragma once

#include "dragdrop/DragHostView.h"

/// How an item shown as a file or folder is wrapped: the item's URL and its
/// owner's click, double-click, drag-list and extra-menu functions, put into
/// a DragHostView around the item's content widget. Listings keep one per
/// item and call updateView() on every re-evaluation, so that the view
/// always calls the owner's current functions.
struct FileDragHost
{
    FileDragHost(const QUrl &url, DragHostView::ClickAction onClick,
                 DragHostView::Action onDoubleClick, DragHostView::URLList urlsForDrag = {},
                 DragHostView::MenuItems extraMenuItems = {});
    /// For owners that do not look at the click's modifier flags.
    FileDragHost(const QUrl &url, DragHostView::Action onClick, DragHostView::Action onDoubleClick,
                 DragHostView::URLList urlsForDrag = {},
                 DragHostView::MenuItems extraMenuItems = {});

    /// A new host view around the content, which it takes over.
    DragHostView *makeView(QWidget *content, QWidget *parent = nullptr) const;
    /// Copies the URL and the four functions into the view again, and puts
    /// in the new content when one is given.
    void updateView(DragHostView *view, QWidget *content = nullptr) const;

    QUrl url;
    DragHostView::ClickAction onClick;
    DragHostView::Action onDoubleClick;
    /// Without one given, the drag carries the item alone.
    DragHostView::URLList urlsForDrag;
    DragHostView::MenuItems extraMenuItems;
};
