#include "views/ItemCell.h"

#include "dragdrop/FileDragHost.h"
#include "dragdrop/SpringLoadModifier.h"
#include "dragdrop/TargetingFlag.h"

ItemCell::ItemCell(QWidget *content, TargetingFlag *listingTargeting)
    : m_listingTargeting(listingTargeting)
{
    setHostingView(content);
    if (listingTargeting)
        m_springLoad = springLoadable(this, QUrl(), listingTargeting, false, {});
    setAcceptDrops(false);
}

void ItemCell::bind(const FileDragHost &host, bool isDirectory, std::function<void()> onSpringOpen)
{
    const bool sameItem = url() == host.url;
    host.updateView(this);
    if (!m_springLoad)
        return;
    // A drag may be resting on this cell while the listing under it changes
    // (a folder reloaded meanwhile): a pass begun for the old item must not
    // open the new one, so the cell starts afresh.
    if (!sameItem && m_listingTargeting && m_listingTargeting->value()) {
        delete m_springLoad;
        m_springLoad = springLoadable(this, host.url, m_listingTargeting, false, {});
    }
    m_springLoad->setFolder(host.url);
    m_springLoad->setOnOpen(isDirectory ? std::move(onSpringOpen) : std::function<void()>());
    setAcceptDrops(isDirectory);
}
