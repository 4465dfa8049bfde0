#pragma once

#include "dragdrop/DragHostView.h"

#include <QPointer>

#include <functional>

struct FileDragHost;
class SpringLoadModifier;
class TargetingFlag;

/// One reusable item widget of a listing: the drag host around the item's
/// look, spring-loaded while it shows a folder. Only folders take drags
/// themselves; over a file the drag belongs to the listing around it.
class ItemCell : public DragHostView
{
    Q_OBJECT

public:
    /// With a listing flag given, folder items spring open and report a
    /// drag resting on them into that flag; without one, nothing springs.
    ItemCell(QWidget *content, TargetingFlag *listingTargeting);

    template<typename Content>
    Content *content() const
    {
        return static_cast<Content *>(hostingView());
    }

    /// Shows the item: its URL and the owner's functions, and for a folder
    /// the spring-loading that opens it with the action.
    void bind(const FileDragHost &host, bool isDirectory, std::function<void()> onSpringOpen);

    /// The listing whose item this cell last showed, and the item: while
    /// both are the same, only the selection can have changed.
    bool shows(quint64 listing, const QUrl &url) const
    {
        return m_listing == listing && this->url() == url;
    }
    void setListing(quint64 listing) { m_listing = listing; }

    SpringLoadModifier *springLoad() const { return m_springLoad; }

private:
    QPointer<TargetingFlag> m_listingTargeting;
    SpringLoadModifier *m_springLoad{ nullptr };
    quint64 m_listing{ 0 };
};
