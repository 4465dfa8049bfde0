/*
 * Tells clicks, double clicks, file drags and menu requests apart for one item and runs the
 * owner's functions for them. A press records its position, time and click count; a move past the
 * threshold turns it into a drag, and otherwise the release reports the click. A drag blocks until
 * it is dropped, then its result goes to a static function, because the view may be deleted by
 * then. InAppDropLatch is state shared with drop handling: it is cleared before each drag and read
 * after it.
 */
#include "dragdrop/DragHostView.h"

#include "FolderDidChange.h"
#include "core/FileURL.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "desktop/DesktopNames.h"
#include "desktop/DragSession.h"
#include "desktop/Keyboard.h"
#include "desktop/Pasteboard.h"
#include "desktop/Workspace.h"
#include "dragdrop/InAppDropLatch.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {} // namespace

const QString &fileDragDidComplete()
{
    static const QString name = QStringLiteral("Quaddle.fileDragDidComplete");
    return name;
}

DragHostView::DragHostView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

DragHostView::~DragHostView() = default;

void DragHostView::setOnClick(ClickAction action)
{
    // An empty function becomes one that does nothing, here and in the three setters below, so the
    // members can be called without a test.
    m_onClick = action ? std::move(action) : [](quint64) {};
}

void DragHostView::setOnDoubleClick(Action action)
{
    m_onDoubleClick = action ? std::move(action) : [] {};
}

void DragHostView::setUrlsForDrag(URLList urls)
{
    m_urlsForDrag = urls ? std::move(urls) : [] { return QList<QUrl>(); };
}

void DragHostView::setExtraMenuItems(MenuItems items)
{
    m_extraMenuItems = items ? std::move(items) : [] { return QList<QAction *>(); };
}

void DragHostView::setHostingView(QWidget *content)
{
    // Without this return, setting the same widget again would schedule the content in use for
    // deletion.
    if (content == m_hostingView)
        return;
    if (m_hostingView) {
        // Hidden at once because deleteLater() waits for the event loop, and the old content would
        // stay visible beside the new one until then.
        m_hostingView->hide();
        m_hostingView->deleteLater();
    }
    m_hostingView = content;
    if (!content)
        return;
    // Mouse events pass through the content (and everything inside it) to
    // this view, which alone decides between click, drag and menu.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout()->addWidget(content);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    content->show();
}

QList<QUrl> DragHostView::dragList() const
{
    QList<QUrl> urls = m_urlsForDrag();
    if (urls.isEmpty()) {
        if (m_url)
            urls.append(*m_url);
        return urls;
    }
    if (m_url) {
        // With C as the item, A, B, C becomes C, A, B, which puts the item's own icon on top of
        // the drag image. Index 0 needs no move, and -1 means the owner's list lacks the item and
        // is used as it stands.
        const qsizetype index = urls.indexOf(*m_url);
        if (index > 0)
            urls.move(index, 0);
    }
    return urls;
}

std::unique_ptr<QMimeData> DragHostView::dragData(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    platform::Pasteboard::writeURLs(data.get(), urls);
    // Built from the same list as the URLs above, so both formats name the items in the same
    // order.
    QJsonArray paths;
    for (const QUrl &url : urls)
        paths.append(platform::FileURL::path(url));
    platform::Pasteboard::writeData(data.get(), platform::PasteboardType::filenames,
                                    QJsonDocument(paths).toJson(QJsonDocument::Compact));
    return data;
}

QPixmap DragHostView::dragImage(const QList<QUrl> &urls, qreal devicePixelRatio)
{
    const int count = std::min<int>(urls.size(), kMaxDragImages);
    // Three items need 48 + 4 * 2 = 56 points, and 25 items are capped at 20 icons, giving 48 + 4
    // * 19 = 124. An empty list counts as one here and yields a transparent 48-point image.
    const int side = kDragImageSize + kDragImageStep * std::max(count - 1, 0);
    // Allocated in device pixels, 112 for 56 points at ratio 2, while the ratio set next lets the
    // painter work in points.
    QPixmap image(QSize(side, side) * devicePixelRatio);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap holds undefined content, so the gaps around the icons must be cleared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The first item lies on top, each further one a step right and down.
    for (int i = count - 1; i >= 0; --i) {
        const QIcon icon = platform::Workspace::icon(platform::FileURL::path(urls[i]));
        const QRect frame(kDragImageStep * i, kDragImageStep * i, kDragImageSize, kDragImageSize);
        icon.paint(&painter, frame);
    }
    return image;
}

Qt::DropActions DragHostView::sourceOperationMask()
{
    return Qt::CopyAction | Qt::MoveAction;
}

void DragHostView::draggingSessionEnded(const std::optional<QUrl> &url, Qt::DropAction operation)
{
    // A cancelled drag leaves the latch as it is; the next startDrag() clears it.
    if (operation == Qt::IgnoreAction)
        return;
    if (operation == Qt::MoveAction && url)
        postFolderDidChange(platform::FileURL::parentFolder(*url));
    // Deferred, so that any drop handling of the same drag has run first.
    platform::MainQueue::async([] {
        const bool droppedInside = InAppDropLatch::armed();
        // Cleared whether or not it was set, so one drop suppresses the notification for one drag
        // only.
        InAppDropLatch::setArmed(false);
        if (!droppedInside)
            platform::NotificationCenter::defaultCenter().post(fileDragDidComplete());
    });
}

std::unique_ptr<QMenu> DragHostView::menu()
{
    if (!m_url)
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    // Naming this view as receiver ends the connection when the view is deleted, so a menu still
    // open cannot call into it.
    menu->addAction(QStringLiteral("Reveal in %1").arg(platform::DesktopNames::fileManager()), this,
                    &DragHostView::revealInFinder);
    menu->addAction(QStringLiteral("Copy Path"), this, &DragHostView::copyPath);
    menu->addAction(QStringLiteral("Open Terminal Here"), this, &DragHostView::openTerminalHere);
    const QList<QAction *> extras = m_extraMenuItems();
    if (!extras.isEmpty()) {
        menu->addSeparator();
        for (QAction *action : extras) {
            // QMenu::addAction() takes no ownership, so an action without a parent is given to the
            // menu here; one with a parent stays with its owner.
            if (!action->parent())
                action->setParent(menu.get());
            menu->addAction(action);
        }
    }
    return menu;
}

void DragHostView::revealInFinder()
{
    if (m_url)
        platform::Workspace::activateFileViewerSelecting({ *m_url });
}

void DragHostView::copyPath()
{
    if (!m_url)
        return;
    const platform::Status copied
            = platform::Pasteboard::setGeneralString(platform::FileURL::path(*m_url));
    if (!copied)
        platform::log(QStringLiteral("[Quaddle] Copy Path failed: ") + copied.error());
}

void DragHostView::openTerminalHere()
{
    if (!m_url)
        return;
    // A folder opens itself and a file opens the folder around it: /a/b.txt gives /a. QFileInfo
    // follows symbolic links, so a link to a folder counts as a folder.
    const QUrl folder = QFileInfo(platform::FileURL::path(*m_url)).isDir()
                                ? platform::FileURL::folderURL(platform::FileURL::path(*m_url))
                                : platform::FileURL::parentFolder(*m_url);
    // Nothing is shown when no terminal starts; the log says why.
    const platform::Status opened = platform::Workspace::openInTerminal(folder);
    if (!opened)
        platform::log(QStringLiteral("[Quaddle] Open Terminal Here failed: ") + opened.error());
}

void DragHostView::mousePressEvent(QMouseEvent *event)
{
    // Qt reports the third press of a quick series as an ordinary press. Within the interval after
    // a count of 2 it becomes 3, so its release repeats the double-click action; after a longer
    // pause the count restarts at 1.
    const bool continues = m_clickCount >= 2
                           && event->timestamp() - m_lastPressTime
                                      <= static_cast<quint64>(QApplication::doubleClickInterval());
    press(event, continues ? m_clickCount + 1 : 1);
}

void DragHostView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // At least 2, even when this view counted no earlier press. The first release of the pair has
    // already reported a single click.
    press(event, std::max(2, m_clickCount + 1));
}

void DragHostView::press(QMouseEvent *event, int clickCount)
{
    event->accept();
    // Other buttons leave the click count and the press point of the left button untouched.
    if (event->button() != Qt::LeftButton)
        return;
    m_clickCount = clickCount;
    m_lastPressTime = event->timestamp();
    m_mouseDownPoint = event->scenePosition();
    m_dragging = false;
}

void DragHostView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (m_dragging || !m_url || !m_mouseDownPoint || !(event->buttons() & Qt::LeftButton))
        return;
    // Scene positions are relative to the window, so the distance holds even if the view moves
    // under the pointer. A shift of (3, 0) is still a click; (3, 1), about 3.16, starts a drag.
    const QPointF delta = event->scenePosition() - *m_mouseDownPoint;
    if (std::hypot(delta.x(), delta.y()) <= kDragThreshold)
        return;
    // Set before the blocking call, so that moves arriving during the drag do not start a second
    // one. Nothing of the view may be used after startDrag().
    m_dragging = true;
    startDrag();
}

void DragHostView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    // Read before the reset below, since the release that ends a drag must not count as a click.
    const bool wasDragging = m_dragging;
    m_mouseDownPoint.reset();
    m_dragging = false;
    if (wasDragging || !m_url)
        return;
    // The owner may rebuild its listing in the handler and delete this view,
    // so the handler is a copy and nothing of the view is touched after it.
    if (m_clickCount < 2) {
        const ClickAction action = m_onClick;
        action(platform::Keyboard::flagsFromQt(event->modifiers()));
    } else {
        const Action action = m_onDoubleClick;
        action();
    }
}

void DragHostView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepted even when there is no menu, so the request does not travel on to the parent widget.
    event->accept();
    std::unique_ptr<QMenu> items = menu();
    if (!items)
        return;
    // popup() returns while the menu is still open, so the unique_ptr must let go and the menu
    // deletes itself on closing.
    QMenu *shown = items.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->globalPos());
}

void DragHostView::startDrag()
{
    // A drop into this application during an earlier drag from elsewhere may
    // have left the latch set; this drag must only see its own drops.
    InAppDropLatch::setArmed(false);
    const QList<QUrl> urls = dragList();
    const std::optional<QUrl> url = m_url;
    platform::DragSession::Request request;
    request.source = this;
    request.data = dragData(urls).release();
    request.image = dragImage(urls, devicePixelRatioF());
    // The centre of the first icon, 48 / 2 = 24 in both directions.
    request.hotSpot = QPoint(kDragImageSize / 2, kDragImageSize / 2);
    request.offered = sourceOperationMask();
    // This view may be gone when the drag returns (a drop can reload the
    // listing that showed it), so what follows uses copies only.
    const Qt::DropAction operation = platform::DragSession::run(request);
    draggingSessionEnded(url, operation);
}
