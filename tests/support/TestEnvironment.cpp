#include "TestEnvironment.h"

#include "TestDir.h"
#include "settings/UserDefaults.h"
#include "testing/SharedInstancesReset.h"

#include <QCoreApplication>
#include <QDir>

namespace {

std::unique_ptr<QTemporaryDir> g_root;

void setFolder(const char *variable, const QString &path)
{
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}

} // namespace

void TestEnvironment::beginTest()
{
    g_root = std::make_unique<QTemporaryDir>(QDir::tempPath()
                                             + QStringLiteral("/quaddle-test-XXXXXX"));
    setFolder("HOME", home());
    setFolder("XDG_CONFIG_HOME", configHome());
    setFolder("XDG_DATA_HOME", dataHome());
    setFolder("XDG_CACHE_HOME", cacheHome());
    setFolder("XDG_STATE_HOME", home() + QStringLiteral("/.local/state"));
    platform::UserDefaults::standard().reopen(platform::UserDefaults::standardFilePath());
}

void TestEnvironment::endTest()
{
    // Let deferred deletions of the finished test run while its folders exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next case makes its own stores, over its own HOME and defaults.
    platform::SharedInstancesReset::resetAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::UserDefaults::standard().reopen(QString());
    if (g_root) {
        // Tests may leave folders without permissions behind; give them back
        // so that the temporary tree can be removed.
        restorePermissions(g_root->path());
        g_root.reset();
    }
}

QString TestEnvironment::home()
{
    return g_root ? g_root->path() + QStringLiteral("/home") : QString();
}

QUrl TestEnvironment::homeURL()
{
    return QUrl::fromLocalFile(home() + QLatin1Char('/'));
}

QString TestEnvironment::configHome()
{
    return home() + QStringLiteral("/.config");
}

QString TestEnvironment::dataHome()
{
    return home() + QStringLiteral("/.local/share");
}

QString TestEnvironment::cacheHome()
{
    return home() + QStringLiteral("/.cache");
}
