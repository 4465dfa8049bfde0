#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class QWindow;

namespace platform {

/// Moving and resizing a window that draws its own title row: a press on
/// the title area (not on a control in it) moves the window, a press on an
/// edge or a corner resizes it. Both are handed to the window manager, which
/// then moves or resizes the window as it does its own; where there is
/// none to take it, the window follows the pointer itself.
class FramelessWindowFrame : public QObject
{
public:
    /// How far into the window from its edges a press resizes it.
    static constexpr int kGripWidth = 5;

    explicit FramelessWindowFrame(QWidget *window);
    ~FramelessWindowFrame() override;

    /// Presses on the area itself, or on parts of it that take no press
    /// (labels), move the window.
    void setTitleArea(QWidget *area);

    /// The edges a point of a window of the size lies on.
    static Qt::Edges edgesAt(const QSize &size, const QPointF &point);
    /// The frame a resize from the edges gives, dragged by the delta,
    /// within the size limits.
    static QRect resized(const QRect &start, Qt::Edges edges, const QPoint &delta,
                         const QSize &minimum, const QSize &maximum);

    /// Whether the window is following the pointer on its own.
    bool isDragging() const { return m_drag != Drag::none; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { none, move, resize };

    void watchWindow();
    bool windowEvent(QEvent *event);
    void startMove(const QPointF &globalPosition);
    void setEdgeCursor(Qt::Edges edges);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_titleArea;
    QPointer<QWindow> m_watched;
    Drag m_drag{ Drag::none };
    Qt::Edges m_edges;
    QPoint m_pressPosition;
    QRect m_startFrame;
    bool m_cursorOverridden{ false };
};

} // namespace platform
