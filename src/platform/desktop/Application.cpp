/*
 * Connects the process to the desktop: its single instance, window visibility, taskbar policy,
 * quit and hide keys, and desktop switches. The constructor wires everything up: instance signals
 * unhide the windows and are passed on as the application's own, an event filter applies the
 * activation policy to windows as they are shown, and an X11 handler turns root property changes
 * into workspace notifications. The destructor undoes the registrations that refer to this object.
 * Without an X11 connection, desktop switches are not watched and the current desktop is unknown.
 */
#include "desktop/Application.h"

#include "core/MainThread.h"
#include "core/NotificationCenter.h"
#include "core/SharedInstance.h"
#include "desktop/Shortcut.h"
#include "desktop/Symbols.h"
#include "events/OtherApplicationClicks.h"
#include "windows/ApplicationWindows.h"
#include "windows/WindowHints.h"
#include "x11/X11Connection.h"
#include "x11/X11WindowHints.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWindow>

namespace platform {

namespace {

/// Windows that are no windows of the application in the desktop's sense:
/// menus, tool tips, and the tray icon's window, which lives inside the tray.
bool isDesktopWindow(const QWidget *widget)
{
    if (!widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop)
        return false;
    return !widget->windowFlags().testFlag(Qt::BypassWindowManagerHint)
           && widget->objectName() != QStringLiteral("QSystemTrayIconSys");
}

/// Whether the focused control wants the key for itself rather than as a
/// shortcut, as Qt asks before every shortcut.
bool focusWantsKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    // A new event starts out accepted, so it is ignored first; it then reads as accepted only if
    // something accepted it during delivery.
    QKeyEvent override(QEvent::ShortcutOverride, qtKey, modifiers);
    override.ignore();
    QApplication::sendEvent(focus, &override);
    return override.isAccepted();
}

// Owns the click source that EventMonitors is given as a plain pointer. The constructor of
// Application fills it and the destructor empties it.
std::unique_ptr<OtherApplicationClicks> &clickSource()
{
    static std::unique_ptr<OtherApplicationClicks> source;
    return source;
}

} // namespace

const QString Application::activeSpaceDidChangeNotification
        = QStringLiteral("Application.activeSpaceDidChange");

QString Application::identifier()
{
    return QStringLiteral("com.quaddle.Quaddle");
}

Application &Application::shared()
{
    return SharedInstance<Application>::get([] {
        return new Application(X11Connection::application(), QDBusConnection::sessionBus());
    });
}

Application::Application(X11Connection *x11, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_x11(x11)
    , m_instance(identifier(), std::move(bus))
{
    // Windows come back before the signal goes out, so directly connected slots find them already
    // shown.
    connect(&m_instance, &ApplicationInstance::activated, this, [this] {
        unhide();
        Q_EMIT reopened();
    });
    connect(&m_instance, &ApplicationInstance::opened, this, [this](const QList<QUrl> &urls) {
        unhide();
        Q_EMIT openURLs(urls);
    });
    // A filter on the application object sees events before their receivers do, which lets
    // eventFilter() catch windows created anywhere in the program.
    qApp->installEventFilter(this);
    clickSource() = std::make_unique<OtherApplicationClicks>(x11);
    EventMonitors::setGlobalEventSource(clickSource().get());
    watchDesktopSwitches();
}

Application::~Application()
{
    if (m_mainMenu)
        EventMonitors::removeMonitor(*m_mainMenu);
    // The pointer is withdrawn before the source is destroyed, so EventMonitors is not left with a
    // dangling one.
    EventMonitors::setGlobalEventSource(nullptr);
    clickSource().reset();
    if (m_x11 && m_x11Handler)
        m_x11->removeEventHandler(m_x11Handler);
    delete m_about;
}

void Application::setActivationPolicy(ActivationPolicy policy)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    m_policy = policy;
    // Updates the windows that exist now; later ones get the stored policy from eventFilter() when
    // they are shown.
    for (QWidget *window : applicationWindows())
        WindowHints::setSkipTaskbar(window, policy == ActivationPolicy::accessory);
}

void Application::activate()
{
    QWidget *front = QApplication::activeWindow();
    // With no active window, the first visible one is taken. If all are hidden nothing happens,
    // since bringing them back is the work of unhide().
    if (!front) {
        for (QWidget *window : applicationWindows()) {
            if (window->isVisible()) {
                front = window;
                break;
            }
        }
    }
    if (!front)
        return;
    front->raise();
    front->activateWindow();
}

void Application::hide()
{
    for (QWidget *window : applicationWindows()) {
        // Only visible windows are recorded, so unhide() does not show one that was already
        // hidden, and a second hide() adds nothing twice.
        if (!window->isVisible())
            continue;
        m_hidden.append(window);
        window->hide();
    }
}

void Application::unhide()
{
    // The list is emptied before any window is shown, so a hide() triggered by showing one records
    // into a fresh list. Windows destroyed in the meantime have become null and are skipped.
    const auto hidden = std::exchange(m_hidden, {});
    for (const QPointer<QWidget> &window : hidden) {
        if (window)
            window->show();
    }
}

void Application::terminate()
{
    // Emitted before quit(), so directly connected slots finish their work before the event loop
    // is told to stop.
    Q_EMIT willTerminate();
    QCoreApplication::quit();
}

void Application::installMainMenu()
{
    // Repeated calls keep the one monitor, whose handle the destructor needs to remove it.
    if (m_mainMenu)
        return;
    m_mainMenu = EventMonitors::addLocalKeyDownMonitor(
            [this](const KeyEvent &event) -> std::optional<KeyEvent> {
                const Shortcut pressed(event.keyCode(), event.modifierFlags());
                // The modifiers must equal command alone: command with Q goes on to the quit case,
                // while command and shift with Q is returned untouched.
                if (pressed.modifiers != ModifierFlag::command)
                    return event;
                if (pressed.keyCode == KeyCode::q) {
                    // The focused control is asked first, with command expressed as Qt's
                    // ControlModifier; if it claims the key, the event is returned and the
                    // application does not quit.
                    if (focusWantsKey(Qt::Key_Q, Qt::ControlModifier))
                        return event;
                    terminate();
                    return std::nullopt;
                }
                if (pressed.keyCode == KeyCode::h) {
                    if (focusWantsKey(Qt::Key_H, Qt::ControlModifier))
                        return event;
                    hide();
                    return std::nullopt;
                }
                return event;
            },
            this);
}

void Application::orderFrontStandardAboutPanel()
{
    // The panel is built once and reused. It has no parent to delete it, so the destructor does.
    if (!m_about) {
        const QString name = QCoreApplication::applicationName().isEmpty()
                                     ? QStringLiteral("Quaddle")
                                     : QCoreApplication::applicationName();
        m_about = new QMessageBox;
        m_about->setWindowTitle(QStringLiteral("About %1").arg(name));
        m_about->setIconPixmap(Symbols::icon(QStringLiteral("folder")).pixmap(64, 64));
        // The name sits inside rich text, so it is escaped; an angle bracket in it would otherwise
        // be read as a tag.
        m_about->setText(QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped()));
        m_about->setInformativeText(
                QStringLiteral("Version %1").arg(QCoreApplication::applicationVersion()));
        m_about->setStandardButtons(QMessageBox::Ok);
        m_about->setWindowModality(Qt::NonModal);
    }
    m_about->show();
    m_about->raise();
    m_about->activateWindow();
}

Result<ApplicationInstance::Role> Application::startInstance(const QList<QUrl> &launchURLs)
{
    return m_instance.claim(launchURLs);
}

std::optional<quint32> Application::currentDesktop() const
{
    return m_x11 ? X11WindowHints::currentDesktop(*m_x11) : std::nullopt;
}

bool Application::eventFilter(QObject *watched, QEvent *event)
{
    // Windows shown from now on follow the policy; the show event comes
    // before the window is mapped, so the window manager maps it so.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (isDesktopWindow(widget))
            WindowHints::setSkipTaskbar(widget, m_policy == ActivationPolicy::accessory);
    }
    // Returning false lets the event go on to its receiver; the filter only looks on.
    return false;
}

void Application::watchDesktopSwitches()
{
    if (!m_x11)
        return;
    // Events are selected before the desktop is first read, so a switch right after the reading
    // still arrives as an event.
    m_x11->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
    m_desktop = X11WindowHints::currentDesktop(*m_x11);
    const quint32 property = m_x11->atom("_NET_CURRENT_DESKTOP");
    m_x11Handler = m_x11->addEventHandler([this, property](const xcb_generic_event_t &event) {
        // The top bit marks events sent by another client and is masked off: 156 & 0x7f gives 28,
        // the code of a property notification.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto &notify = reinterpret_cast<const xcb_property_notify_event_t &>(event);
        if (notify.window != m_x11->root() || notify.atom != property)
            return false;
        const std::optional<quint32> desktop = X11WindowHints::currentDesktop(*m_x11);
        // The property can be written again with the same value, so observers hear only of a real
        // change. The new value is stored before posting because they run inside post().
        if (desktop != m_desktop) {
            m_desktop = desktop;
            NotificationCenter::workspaceCenter().post(activeSpaceDidChangeNotification);
        }
        return false;
    });
}

QList<QWidget *> Application::applicationWindows() const
{
    QList<QWidget *> windows;
    // The qualified name picks the free function; unqualified, this member would call itself.
    for (QWidget *widget : platform::applicationWindows()) {
        if (isDesktopWindow(widget))
            windows.append(widget);
    }
    return windows;
}

} // namespace platform
