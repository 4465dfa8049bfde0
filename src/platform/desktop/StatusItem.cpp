#include "desktop/StatusItem.h"

#include "core/ScopedOverride.h"
#include "desktop/TrayIconDragWatch.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QWindow>

namespace platform {

namespace {

/// Qt's name for the window it docks into an XEmbed tray.
const QString xembedIconWindowName = QStringLiteral("QSystemTrayIconSys");

/// The item as a QSystemTrayIcon. Qt speaks StatusNotifier to a desktop
/// that hosts it and docks a small window of its own into an XEmbed tray
/// otherwise; that window is found by its name whenever Qt shows it (it
/// makes a new one each time the icon is shown or the tray comes back).
class TrayStatusItem final : public StatusItem
{
public:
    TrayStatusItem()
    {
        connect(&m_tray, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    switch (reason) {
                    case QSystemTrayIcon::Trigger:
                    case QSystemTrayIcon::DoubleClick:
                        Q_EMIT clicked(Button::left);
                        break;
                    case QSystemTrayIcon::Context:
                        Q_EMIT clicked(Button::right);
                        break;
                    default:
                        break;
                    }
                });
        qApp->installEventFilter(this);
    }

    ~TrayStatusItem() override { qApp->removeEventFilter(this); }

    void setImage(const QIcon &image) override
    {
        StatusItem::setImage(image);
        m_tray.setIcon(image);
    }

    void setToolTip(const QString &toolTip) override
    {
        StatusItem::setToolTip(toolTip);
        m_tray.setToolTip(toolTip);
    }

    void setVisible(bool visible) override
    {
        StatusItem::setVisible(visible);
        m_tray.setVisible(visible);
        if (visible)
            watchIconWindow();
    }

    QRect geometry() const override
    {
        // Qt maps the icon's window only once the tray has docked it; before
        // that it answers with the window's own place, the screen's corner.
        if (m_watch && m_watch->window() && !isDocked(m_watch->window()))
            return {};
        return m_tray.geometry();
    }

    bool reportsDrags() const override { return m_watch && m_watch->window(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == xembedIconWindowName)
            watch(static_cast<QWidget *>(watched));
        else if (event->type() == QEvent::MouseButtonDblClick && m_watch
                 && watched == m_watch->window()
                 && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
            // A second right click soon after the first (the menu closed in
            // between) comes as a double click, which Qt's tray icon drops.
            Q_EMIT clicked(Button::right);
        else if (event->type() == QEvent::Expose && m_watch && m_watch->window()
                 && watched == m_watch->window()->windowHandle() && isDocked(m_watch->window()))
            Q_EMIT geometryChanged();
        return false;
    }

private:
    static bool isDocked(const QWidget *iconWindow)
    {
        const QWindow *window = iconWindow->windowHandle();
        return window && window->isExposed();
    }

    void watchIconWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == xembedIconWindowName)
                watch(widget);
        }
    }

    void watch(QWidget *window)
    {
        if (m_watch && m_watch->window() == window)
            return;
        m_watch = std::make_unique<TrayIconDragWatch>(
                window, [this](const QMimeData &data) { Q_EMIT dragEntered(data); });
    }

    QSystemTrayIcon m_tray;
    std::unique_ptr<TrayIconDragWatch> m_watch;
};

/// Where there is no tray at all: the item keeps its state and shows
/// nothing.
class HiddenStatusItem final : public StatusItem
{};

} // namespace

std::unique_ptr<StatusItem> StatusItem::create()
{
    if (auto *stand = OverrideSlot<Override>::current())
        return stand->make();
    // The offscreen platform has no tray, and a tray icon made there warns
    // and never shows.
    if (QGuiApplication::platformName() == QStringLiteral("offscreen"))
        return std::make_unique<HiddenStatusItem>();
    return std::make_unique<TrayStatusItem>();
}

StatusItem::~StatusItem() = default;

void StatusItem::setImage(const QIcon &image)
{
    m_image = image;
}

void StatusItem::setToolTip(const QString &toolTip)
{
    m_toolTip = toolTip;
}

void StatusItem::setVisible(bool visible)
{
    m_visible = visible;
}

QRect StatusItem::anchorRect() const
{
    const QRect icon = geometry();
    if (icon.isValid() && !icon.isEmpty())
        return icon;
    return QRect(QCursor::pos(), QSize(1, 1));
}

void StatusItem::popUpMenu(QMenu &menu)
{
    const QRect anchor = anchorRect();
    menu.exec(QPoint(anchor.left(), anchor.bottom() + 1));
}

} // namespace platform
