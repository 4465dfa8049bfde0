// quaddle [path]: opens Quaddle's browser at the path, a folder or a file's
// folder with the file selected. The path goes to the running application
// over the session bus; when none runs, the application is started with it.

#include "desktop/Application.h"
#include "desktop/ApplicationInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

using platform::Application;
using platform::ApplicationInstance;

namespace {

constexpr int usageError = 2;

void say(FILE *stream, const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stream);
}

QString usage()
{
    return QStringLiteral("Usage: quaddle [path]\n"
                          "Opens Quaddle at the path: a folder, or a file's folder with the "
                          "file selected.\nWithout a path, Quaddle is brought forward.");
}

/// The application's executable, next to this tool's (links to the tool
/// resolved).
QString applicationPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Quaddle");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments == QStringList{ QStringLiteral("-h") }
        || arguments == QStringList{ QStringLiteral("--help") }) {
        say(stdout, usage());
        return 0;
    }
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments.front().startsWith('-'))) {
        say(stderr, usage());
        return usageError;
    }

    QList<QUrl> urls;
    if (!arguments.isEmpty()) {
        const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(arguments.front()));
        if (!QFileInfo::exists(path)) {
            say(stderr, QStringLiteral("quaddle: “%1”: No such file or folder").arg(path));
            return 1;
        }
        urls.append(QUrl::fromLocalFile(path));
    }

    const QString identifier = Application::identifier();
    if (ApplicationInstance::isRunning(identifier)) {
        const platform::Status forwarded = ApplicationInstance::forward(identifier, urls);
        if (forwarded)
            return 0;
        // It may have just quit; a new one then takes the path.
        if (ApplicationInstance::isRunning(identifier)) {
            say(stderr,
                QStringLiteral("quaddle: Quaddle didn't answer: %1").arg(forwarded.error()));
            return 1;
        }
    }
    QStringList launch;
    for (const QUrl &url : urls)
        launch.append(url.toLocalFile());
    if (!QProcess::startDetached(applicationPath(), launch)) {
        say(stderr, QStringLiteral("quaddle: couldn't start %1").arg(applicationPath()));
        return 1;
    }
    return 0;
}
