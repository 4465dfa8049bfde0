#pragma once

#include "ResizeCorner.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

class AppSettings;
class ResizeHandleNSView;

/// The popover's content: the browser filling it, and the two resize grips
/// 4 points in from its bottom corners, above the browser. It starts at the
/// stored popover size as stored (the popover clamps what it shows). The
/// grips' requests are handed on; whoever owns the popover applies them.
class ResizeContainerViewController : public QWidget
{
    Q_OBJECT

public:
    /// From the container's bottom and side edges to its grips.
    static constexpr int kGripInset = 4;

    /// Takes over the host view (the browser).
    ResizeContainerViewController(QWidget *hostView, AppSettings &settings,
                                  QWidget *parent = nullptr);

    QWidget *hostView() const { return m_hostView; }
    ResizeHandleNSView *bottomLeftHandle() const { return m_bottomLeft; }
    ResizeHandleNSView *bottomRightHandle() const { return m_bottomRight; }
    ResizeHandleNSView *handle(ResizeCorner corner) const;

    /// Shows or hides both grips.
    void setHandlesHidden(bool hidden);

    QSize sizeHint() const override { return m_preferredContentSize; }
    void setPreferredContentSize(const QSize &size);

Q_SIGNALS:
    void resizeDragStarted();
    void resizeRequested(const QSizeF &wanted);
    void resizeDragEnded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ResizeHandleNSView *makeHandle(ResizeCorner corner, AppSettings &settings);
    void placeHandles();

    QPointer<QWidget> m_hostView;
    ResizeHandleNSView *m_bottomLeft{ nullptr };
    ResizeHandleNSView *m_bottomRight{ nullptr };
    QSize m_preferredContentSize;
};
