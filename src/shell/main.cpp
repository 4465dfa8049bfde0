#include "AppDelegate.h"
#include "AppSettings.h"
#include "ShellServices.h"
#include "TestProbe.h"
#include "core/Log.h"
#include "core/MainQueue.h"
#include "desktop/Application.h"

#include <QApplication>
#include <QDir>

using platform::Application;
using platform::ApplicationInstance;

int main(int argc, char **argv)
{
    // 1. The application object.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quaddle"));
    QApplication::setDesktopFileName(Application::identifier());
    // The browser's hosts are hidden, not closed, and the run goes on
    // without any window: it ends only when the user quits.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance a user: a later launch hands what it was given (paths
    // from the command line, or the wish to see the browser) to the one
    // that runs, and ends.
    Application &application = Application::shared();
    const QList<QUrl> launchURLs
            = ApplicationInstance::urlsFromArguments(app.arguments().mid(1), QDir::currentPath());
    const auto role = application.startInstance(launchURLs);
    if (role && *role == ApplicationInstance::Role::forwarded)
        return 0;
    if (!role)
        platform::log(QStringLiteral("[Quaddle] running on its own: %1").arg(role.error()));

    // 2. The delegate, held for the whole run.
    AppDelegate delegate(ShellServices::standard());
    QObject::connect(&application, &Application::reopened, &delegate,
                     [&delegate] { delegate.applicationShouldHandleReopen(true); });
    QObject::connect(&application, &Application::openURLs, &delegate,
                     [&delegate](const QList<QUrl> &urls) { delegate.application(urls); });
    QObject::connect(&application, &Application::willTerminate, &delegate,
                     [&delegate] { delegate.applicationWillTerminate(); });

    // 3 and 4. The first use of the settings reads them; the taskbar entry
    // follows showInDock.
    const bool showInDock = AppSettings::shared().showInDock();
    application.setActivationPolicy(showInDock ? Application::ActivationPolicy::regular
                                               : Application::ActivationPolicy::accessory);

    // Inert unless the end-to-end run asks for it.
    TestProbe::startIfRequested();

    // 5. The event loop; launching finishes on its first turn, and the
    // paths of the command line are opened after it.
    platform::MainQueue::async([&delegate, launchURLs] {
        delegate.applicationDidFinishLaunching();
        if (!launchURLs.isEmpty())
            delegate.application(launchURLs);
    });
    return QApplication::exec();
}
