#pragma once

#include "ThumbnailCache.h"

#include <QIcon>
#include <QImage>
#include <QStaticText>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <vector>

/// The look of one item of the icon grid: a 64-point image (the file's
/// thumbnail once there is one, otherwise its icon) above its name on at
/// most two lines, the name white on an accent-coloured rounded rectangle
/// when selected.
class IconCell : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kImageSize = 64;
    static constexpr int kSpacing = 4;
    static constexpr qreal kFontSize = 11;
    static constexpr int kMaximumLines = 2;
    static constexpr qreal kNameCornerRadius = 4;
    static const QMargins kNameInsets;

    explicit IconCell(QWidget *parent = nullptr);

    /// Shows the item; a file asks for its thumbnail (a cached one shows at
    /// once), a folder always shows its icon. A thumbnail still on its way
    /// for the item shown before is withdrawn.
    void setItem(const QUrl &url, bool isDirectory, const QIcon &icon, bool selected);
    void setSelected(bool selected);
    /// Withdraws a thumbnail still on its way (the cell left the view).
    void cancelThumbnail();

    const QUrl &url() const { return m_url; }
    const QString &name() const { return m_name; }
    bool isSelected() const { return m_selected; }
    const std::optional<QImage> &thumbnail() const { return m_thumbnail; }
    bool isWaitingForThumbnail() const { return m_request.isPending(); }
    QColor nameColor() const;
    QColor nameBackground() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void loadThumbnail();
    QFont nameFont() const;
    struct NameLine
    {
        QStaticText text;
        qreal width{ 0 };
    };
    /// The name as drawn, broken into lines laid out once, for the width.
    const std::vector<NameLine> &nameLines();

    QUrl m_url;
    QString m_name;
    bool m_isDirectory{ false };
    QIcon m_icon;
    bool m_selected{ false };
    std::optional<QImage> m_thumbnail;
    std::vector<NameLine> m_lines;
    int m_linesWidth{ -1 };
    ThumbnailCache::Request m_request;
};
