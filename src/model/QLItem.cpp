/*
 * Derives the preview title from the stored URL on request.
 */
#include "QLItem.h"

#include "core/FileURL.h"

QLItem::QLItem(const QUrl &url)
    : m_url(url)
{}

QString QLItem::previewItemTitle() const
{
    return platform::FileURL::lastPathComponent(m_url);
}
