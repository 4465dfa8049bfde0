#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

namespace platform {

/// A frameless window that hangs beside an anchor with an arrow pointing at
/// it, holding one content widget. The name of its class contains "Popover",
/// so the browser-window test counts it as one of the browser's windows, as
/// it does the popover that hosts the browser itself.
class Popover : public QWidget
{
    Q_OBJECT

public:
    enum class Behavior {
        /// Stays until its owner closes it.
        applicationDefined,
        /// Closes at a click outside it or at Escape; the click that closes
        /// it does nothing else.
        transient,
    };
    /// The side of the anchor on which the popover shows.
    enum class Edge { left, right, top, bottom };

    static constexpr int kArrowLength = 8;
    static constexpr int kArrowBase = 18;
    static constexpr qreal kCornerRadius = 10;
    /// Kept free between the popover and the edges of the screen's visible
    /// frame.
    static constexpr int kScreenMargin = 4;

    explicit Popover(Behavior behavior = Behavior::transient, QWidget *parent = nullptr);
    ~Popover() override;

    Behavior behavior() const { return m_behavior; }

    /// The widget shown inside; the popover takes it over. Its size hint is
    /// the content size unless one is set.
    QWidget *contentWidget() const { return m_content; }
    void setContentWidget(QWidget *content);
    QSize contentSize() const;
    void setContentSize(const QSize &size);

    /// Shows the popover beside the rectangle, given in the anchor widget's
    /// coordinates, on the preferred edge, or on the opposite one when the
    /// screen has no room there; it stays inside the screen's visible frame.
    void showRelativeTo(const QRect &rect, QWidget *anchor, Edge preferredEdge);
    /// The same for a rectangle in global coordinates (a tray icon's).
    void showRelativeTo(const QRect &globalRect, Edge preferredEdge);

    bool isShown() const { return isVisible(); }
    /// The side of the anchor it was last shown on.
    Edge shownEdge() const { return m_edge; }
    /// The anchor rectangle it was last shown against, in global coordinates.
    QRect anchorRect() const { return m_anchor; }
    /// Where the arrow's tip is, in the popover's own coordinates.
    QPoint arrowTip() const;

    /// Closes the popover as its owner asks.
    void performClose();

Q_SIGNALS:
    void didShow();
    void didClose();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect frameFor(const QRect &anchor, Edge edge, const QRect &visible) const;
    static bool fits(const QRect &frame, const QRect &visible);
    QRect bodyRect() const;
    void layoutContent();

    Behavior m_behavior;
    QPointer<QWidget> m_content;
    QSize m_contentSize;
    Edge m_edge{ Edge::bottom };
    QRect m_anchor;
};

} // namespace platform
