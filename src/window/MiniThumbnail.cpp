/*
 * Requests a 220 by 160 thumbnail for a 200 by 140 tile.
 */
#include "MiniThumbnail.h"

MiniThumbnail::MiniThumbnail(const QUrl &url, QWidget *parent)
    : ThumbnailView(QSizeF(220, 160), Fill::controlBackground, parent)
{
    setFixedSize(kSize);
    setUrl(url);
}
