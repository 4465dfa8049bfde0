#pragma once

#include <QHash>
#include <QIcon>
#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

/// The path control of the full browser's bottom strip: one clickable
/// segment per folder from the start-up disk down to the item shown, with a
/// chevron between them. A click on a segment hands its URL on; folders'
/// URLs carry the trailing slash, so that whoever takes them can tell a
/// folder from a file by the URL alone. Where the width runs short, the
/// segments nearest the start give up their names first, then their
/// places; the last one stays, its name shortened in the middle.
class PathBar : public QWidget
{
    Q_OBJECT

public:
    struct Segment
    {
        QUrl url;
        QString title;
        bool isFolder{ false };
        bool operator==(const Segment &) const = default;
    };

    static constexpr int kIconSize = 14;
    static constexpr int kIconSpacing = 4;
    static constexpr int kChevronSize = 8;
    static constexpr int kChevronSpacing = 4;
    static constexpr int kTitleSize = 12;

    explicit PathBar(QWidget *parent = nullptr);

    const QUrl &url() const { return m_url; }
    /// Shows the path of a file URL; any other URL shows nothing.
    void setUrl(const QUrl &url);
    void setOnNavigate(std::function<void(const QUrl &)> onNavigate);

    const QList<Segment> &segments() const { return m_segments; }
    /// Where the segment lies in the bar, as laid out at its width; empty
    /// for a segment that has no room.
    QRect segmentRect(int index) const;
    /// Whether the segment shows its name at the bar's width.
    bool showsTitle(int index) const;
    /// The segment under a point of the bar.
    std::optional<int> segmentAt(QPoint point) const;

    /// The segments of a file URL: the start-up disk, each folder on the
    /// way, then the item itself, a folder when its URL says so or the file
    /// system does.
    static QList<Segment> segmentsFor(const QUrl &url);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Placed
    {
        QRect rect;
        QString shownTitle;
    };

    QFont titleFont() const;
    int fullWidth(int index) const;
    void measureSegments();
    void layoutSegments();

    QUrl m_url;
    QList<Segment> m_segments;
    QList<QIcon> m_icons;
    /// Each segment's width with its whole name, measured once per path and
    /// font: the layout and the size hint ask for them again and again.
    QList<int> m_fullWidths;
    /// The names' widths in the current font: moving to another folder
    /// keeps most of the path.
    QHash<QString, int> m_titleWidths;
    int m_titleHeight{ 0 };
    QList<Placed> m_placed;
    std::function<void(const QUrl &)> m_onNavigate;
    std::optional<int> m_pressed;
};
