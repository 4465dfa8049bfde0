#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QMenu;
class QMimeData;

/// "Quaddle.fileDragDidComplete": posted on the default notification center,
/// with no object, when a drag of items started here ended with an operation
/// and no drop inside the application took it.
const QString &fileDragDidComplete();

/// The widget that wraps an item's content and takes every mouse event over
/// it: a press and a drag of more than 3 points starts a file drag, a press
/// and release reports a click or a double click, and a secondary click
/// shows the item menu. The content itself never receives mouse events.
class DragHostView : public QWidget
{
    Q_OBJECT

public:
    /// Receives the release's modifier flags (platform::ModifierFlag bits).
    using ClickAction = std::function<void(quint64 modifierFlags)>;
    using Action = std::function<void()>;
    using URLList = std::function<QList<QUrl>()>;
    /// Actions appended to the item menu. Actions without a parent are taken
    /// over by the menu and live exactly as long as it does, so whatever
    /// their handlers capture (the folder they act on, a coordinator) stays
    /// alive while the menu is open.
    using MenuItems = std::function<QList<QAction *>()>;

    static constexpr qreal kDragThreshold = 3.0;
    static constexpr int kDragImageSize = 48;
    static constexpr int kDragImageStep = 4;
    /// The image of a drag shows at most this many stacked icons; the drag
    /// itself carries every item.
    static constexpr int kMaxDragImages = 20;

    explicit DragHostView(QWidget *parent = nullptr);
    ~DragHostView() override;

    const std::optional<QUrl> &url() const { return m_url; }
    void setUrl(const std::optional<QUrl> &url) { m_url = url; }
    void setOnClick(ClickAction action);
    void setOnDoubleClick(Action action);
    void setUrlsForDrag(URLList urls);
    void setExtraMenuItems(MenuItems items);

    /// The content widget, laid out to fill the host. Setting a new one
    /// replaces and deletes the previous one.
    QWidget *hostingView() const { return m_hostingView; }
    void setHostingView(QWidget *content);

    /// What a drag of this item carries: urlsForDrag(), or the item alone
    /// when that is empty, with the item moved to the front when it is in
    /// the list.
    QList<QUrl> dragList() const;

    /// The drag pasteboard: text/uri-list with the items' URLs in order, and
    /// "NSFilenamesPboardType" with a JSON array of their paths.
    static std::unique_ptr<QMimeData> dragData(const QList<QUrl> &urls);
    /// The items' icons, each 4 points right of and below the one before;
    /// the first one is centred under the pointer (hot spot 24, 24).
    static QPixmap dragImage(const QList<QUrl> &urls, qreal devicePixelRatio);
    /// Every drag offers copy and move, inside the application and out.
    static Qt::DropActions sourceOperationMask();

    /// The end of a drag of the item at the URL, which the drop target ended
    /// with the operation: a move announces the item's former folder, and a
    /// drag that no drop inside the application took posts
    /// fileDragDidComplete() on the next turn of the main queue. A drag that
    /// ended without an operation does nothing.
    static void draggingSessionEnded(const std::optional<QUrl> &url, Qt::DropAction operation);

    /// The item menu, built afresh: "Reveal in <file manager>" (the
    /// desktop's, "Reveal in Files" without one), "Copy Path", "Open Terminal
    /// Here", then a separator and the extra items when there are any. None
    /// without a URL.
    std::unique_ptr<QMenu> menu();

public Q_SLOTS:
    void revealInFinder();
    void copyPath();
    void openTerminalHere();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void press(QMouseEvent *event, int clickCount);
    void startDrag();

    std::optional<QUrl> m_url;
    ClickAction m_onClick{ [](quint64) {} };
    URLList m_urlsForDrag{ [] { return QList<QUrl>(); } };
    Action m_onDoubleClick{ [] {} };
    MenuItems m_extraMenuItems{ [] { return QList<QAction *>(); } };
    QPointer<QWidget> m_hostingView;
    std::optional<QPointF> m_mouseDownPoint;
    bool m_dragging{ false };
    int m_clickCount{ 0 };
    quint64 m_lastPressTime{ 0 };
};
