/*
 * Bundles an item's URL with its owner's functions and copies them into a DragHostView, either a
 * new one or one already in use. Both constructors end in the first, which supplies a drag list
 * when none is given.
 */
#include "dragdrop/FileDragHost.h"

FileDragHost::FileDragHost(const QUrl &url, DragHostView::ClickAction onClick,
                           DragHostView::Action onDoubleClick, DragHostView::URLList urlsForDrag,
                           DragHostView::MenuItems extraMenuItems)
    : url(url)
    , onClick(std::move(onClick))
    , onDoubleClick(std::move(onDoubleClick))
    , urlsForDrag(std::move(urlsForDrag))
    , extraMenuItems(std::move(extraMenuItems))
{
    // The parameter of the same name has been moved from, so this-> is needed to test the member.
    // The lambda captures the URL by value and stays valid when this struct is copied or
    // destroyed.
    if (!this->urlsForDrag)
        this->urlsForDrag = [url] { return QList<QUrl>{ url }; };
}

FileDragHost::FileDragHost(const QUrl &url, DragHostView::Action onClick,
                           DragHostView::Action onDoubleClick, DragHostView::URLList urlsForDrag,
                           DragHostView::MenuItems extraMenuItems)
    : FileDragHost(url, DragHostView::ClickAction([onClick = std::move(onClick)](quint64) {
                       // The wrapper itself is never empty, so an empty onClick has to be caught
                       // here.
                       if (onClick)
                           onClick();
                   }),
                   std::move(onDoubleClick), std::move(urlsForDrag), std::move(extraMenuItems))
{}

DragHostView *FileDragHost::makeView(QWidget *content, QWidget *parent) const
{
    auto *view = new DragHostView(parent);
    updateView(view);
    view->setHostingView(content);
    return view;
}

void FileDragHost::updateView(DragHostView *view, QWidget *content) const
{
    view->setUrl(url);
    view->setOnClick(onClick);
    view->setOnDoubleClick(onDoubleClick);
    view->setUrlsForDrag(urlsForDrag);
    view->setExtraMenuItems(extraMenuItems);
    // Null keeps the present content, whereas passing it on to setHostingView() would remove it.
    if (content)
        view->setHostingView(content);
}
