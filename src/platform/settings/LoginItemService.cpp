#include "settings/LoginItemService.h"

#include "core/BaseDirectories.h"
#include "files/RegularFile.h"
#include "formats/KeyFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace platform {

namespace {

const QString kEntryName = QStringLiteral("quaddle.desktop");

/// The program as one argument of an Exec key: quoted, with the characters
/// that are special inside quotes escaped, then escaped once more as a
/// desktop-entry string. Percent signs are doubled so that they are not read
/// as field codes.
QString execArgument(const QString &program)
{
    QString quoted;
    for (const QChar c : program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
            || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool hasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

} // namespace

LoginItemService::LoginItemService(const QString &program)
    : m_program(program)
{}

LoginItemService &LoginItemService::shared()
{
    static LoginItemService service;
    return service;
}

QString LoginItemService::entryPath()
{
    return BaseDirectories::configHome() + QStringLiteral("/autostart/") + kEntryName;
}

QString LoginItemService::program() const
{
    return m_program.isEmpty() ? QCoreApplication::applicationFilePath() : m_program;
}

LoginItemService::Status LoginItemService::status() const
{
    const QFileInfo executable(program());
    if (executable.filePath().isEmpty() || !executable.isFile() || !executable.isExecutable())
        return Status::notFound;
    // An entry that cannot be read starts nothing at login. Only a regular
    // file is read, so that a pipe at the path cannot hold the caller.
    const auto entry = RegularFile::read(entryPath());
    if (!entry || !*entry)
        return Status::notRegistered;
    const KeyFile keys = KeyFile::parse(**entry);
    const QString group = QStringLiteral("Desktop Entry");
    if (keys.value(group, QStringLiteral("Hidden")) == QLatin1String("true"))
        return Status::notRegistered;
    if (keys.value(group, QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return Status::requiresApproval;
    return Status::enabled;
}

Result<void> LoginItemService::registerService()
{
    const auto path = program();
    if (status() == Status::notFound)
        return fail(QStringLiteral("The application “%1” could not be found.")
                            .arg(QFileInfo(path).fileName()));
    // A line break in the path would end the Exec line and start another key.
    if (hasControlCharacters(path))
        return fail(QStringLiteral("The application’s location “%1” cannot be started at login.")
                            .arg(path));

    const QString entryFile = entryPath();
    if (!QDir().mkpath(QFileInfo(entryFile).absolutePath()))
        return fail(QStringLiteral("The folder “%1” could not be created.")
                            .arg(QFileInfo(entryFile).absolutePath()));
    QSaveFile file(entryFile);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    const auto contents = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Quaddle\n"
                                         "Exec=%1\n"
                                         "Terminal=false\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                                  .arg(execArgument(path));
    file.write(contents.toUtf8());
    if (!file.commit())
        return fail(file.errorString());
    return {};
}

Result<void> LoginItemService::unregisterService()
{
    QFile entry(entryPath());
    if (!entry.exists() || entry.remove())
        return {};
    return fail(entry.errorString());
}

} // namespace platform
