#pragma once

#include "ThumbnailView.h"

/// The info popover's thumbnail tile: the inspector's tile on the control
/// background, asking for 220 × 160 points. Its image starts empty every
/// time the popover opens.
class MiniThumbnail : public ThumbnailView
{
    Q_OBJECT

public:
    static constexpr QSize kSize{ 200, 140 };

    explicit MiniThumbnail(const QUrl &url, QWidget *parent = nullptr);
};
