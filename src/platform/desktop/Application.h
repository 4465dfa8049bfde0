#pragma once

#include "core/Result.h"
#include "desktop/ApplicationInstance.h"
#include "events/EventMonitors.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>

namespace platform {

class X11Connection;

/// The application as the desktop sees it: whether its windows show in the
/// taskbar, bringing it forward, hiding it, its main menu's keys, the About
/// box, the one running instance that later launches reach, and the switch
/// of the desktop shown (posted on the workspace's notification center).
///
/// Main thread only.
class Application : public QObject
{
    Q_OBJECT

public:
    /// How the application sits on the desktop: regular applications have
    /// their windows in the taskbar, accessory ones keep them out of it.
    enum class ActivationPolicy { regular, accessory };

    /// Posted on the workspace's center when another desktop is shown.
    static const QString activeSpaceDidChangeNotification;

    /// The application's identifier: its name on the session bus and the
    /// name of its desktop entry.
    static QString identifier();

    static Application &shared();

    /// An application on the X connection given (none where it does not
    /// run on X) with the bus it claims its name on.
    Application(X11Connection *x11, QDBusConnection bus, QObject *parent = nullptr);
    ~Application() override;

    ActivationPolicy activationPolicy() const { return m_policy; }
    /// Takes every window of the application out of the taskbar, or puts it
    /// in, now and for windows shown later.
    void setActivationPolicy(ActivationPolicy policy);

    /// Brings the application forward: its front window becomes the active
    /// window, whichever application was active.
    void activate();
    /// Hides every window of the application, to be shown again by unhide()
    /// or when the application is opened again.
    void hide();
    void unhide();
    bool isHidden() const { return !m_hidden.isEmpty(); }
    /// Ends the run: willTerminate, then the event loop returns.
    void terminate();

    /// The main menu's keys, active while a window of the application is
    /// active: Ctrl+Q quits, Ctrl+H hides. The edit keys (undo, redo, cut,
    /// copy, paste, select all) are the text fields' own. A focused control
    /// that wants a key for itself (a shortcut recorder) keeps it.
    void installMainMenu();
    bool isMainMenuInstalled() const { return m_mainMenu.has_value(); }

    /// Shows the About box (made once, then brought forward).
    void orderFrontStandardAboutPanel();
    QMessageBox *aboutPanel() const { return m_about; }

    /// Makes this process the running instance, unless one runs already: the
    /// URLs of this launch (or, without any, the wish to see the
    /// application) then go to that one, and the answer is forwarded. A
    /// failure when there is no session bus to reach one through (the
    /// caller then runs on its own).
    Result<ApplicationInstance::Role> startInstance(const QList<QUrl> &launchURLs);
    ApplicationInstance &instance() { return m_instance; }

    /// The desktop shown now, none without a window manager that says.
    std::optional<quint32> currentDesktop() const;

Q_SIGNALS:
    /// The application was opened again (a second launch, the file manager,
    /// the desktop's launcher) and should show itself.
    void reopened();
    /// Items were handed to the application to open, in order.
    void openURLs(const QList<QUrl> &urls);
    /// The run is about to end.
    void willTerminate();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchDesktopSwitches();
    QList<QWidget *> applicationWindows() const;

    X11Connection *m_x11{ nullptr };
    ActivationPolicy m_policy{ ActivationPolicy::regular };
    ApplicationInstance m_instance;
    std::optional<EventMonitorToken> m_mainMenu;
    QList<QPointer<QWidget>> m_hidden;
    QPointer<QMessageBox> m_about;
    quint64 m_x11Handler{ 0 };
    std::optional<quint32> m_desktop;
};

} // namespace platform
