#include "QLItem.h"

QLItem::QLItem(const QUrl &url)
    : m_url(url)
{}

QString QLItem::previewItemTitle() const
{
    auto path = m_url.path();
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}
