#pragma once

#include "ResizeCorner.h"

#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <optional>

class AppSettings;

/// An invisible grip at a bottom corner of the popover, with the diagonal
/// resize cursor. Dragging it asks for the stored popover size changed by
/// each mouse move: the move's horizontal delta widens the popover at the
/// grip's side (to the right for the bottom-right grip, to the left for the
/// bottom-left one), its vertical delta makes it taller downwards. Each
/// request starts from the size stored now, as the previous request left
/// it, so a size held at a limit starts changing again at once when the
/// mouse turns back.
class ResizeHandleNSView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSide = 18;

    ResizeHandleNSView(ResizeCorner corner, AppSettings &settings, QWidget *parent = nullptr);

    ResizeCorner corner() const { return m_corner; }
    /// The stored size when the drag began; none while no drag runs.
    const std::optional<QSizeF> &startSize() const { return m_startSize; }
    /// The grip's cursor: the diagonal that runs through its corner.
    Qt::CursorShape cursorShape() const;

Q_SIGNALS:
    /// A drag began: size changes should follow the mouse at once.
    void dragStarted();
    /// The popover should take this size (not yet within the limits).
    void resizeRequested(const QSizeF &wanted);
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    ResizeCorner m_corner{ ResizeCorner::bottomRight };
    AppSettings &m_settings;
    std::optional<QSizeF> m_startSize;
    /// Where the previous event of the drag was, in global coordinates.
    QPointF m_lastPosition;
};
