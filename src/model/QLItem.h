#pragma once

#include "windows/PreviewPanel.h"

#include <QUrl>

/// The one item the preview panel shows for the Quick Look coordinator.
class QLItem final : public platform::PreviewItem
{
public:
    explicit QLItem(const QUrl &url);

    const QUrl &url() const { return m_url; }

    QUrl previewItemURL() const override { return m_url; }
    /// The last path component of the URL.
    QString previewItemTitle() const override;

private:
    QUrl m_url;
};
