/*
 * Works out display names for parts of the desktop from the environment, mimeapps lists, desktop
 * entries and the mount table. fileManager() and startupDisk() without arguments collect the
 * current sources and go through cached(), which calls the form taking sources only when these
 * differ from the last ones. For the file manager, defaultApplication() walks the lists from
 * mimeAppsFiles() and checks each ID through application(), which finds the entry with
 * desktopEntryPath(). Files that are missing or unreadable count as no answer, so both names end
 * in a fallback.
 */
#include "desktop/DesktopNames.h"

#include "core/BaseDirectories.h"
#include "files/MountTable.h"
#include "files/RegularFile.h"
#include "files/Volumes.h"
#include "formats/KeyFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace platform {

namespace {

const QString desktopEntryGroup = QStringLiteral("Desktop Entry");
const QString defaultsGroup = QStringLiteral("Default Applications");
const QString folderType = QStringLiteral("inode/directory");

// The first variable that is not empty decides, even when it names the C locale: LC_ALL=C with
// LANG=de_DE gives an empty locale, not German.
QString messagesLocale()
{
    for (const char *variable : { "LC_ALL", "LC_MESSAGES", "LANG" }) {
        const QString value = qEnvironmentVariable(variable);
        if (value.isEmpty())
            continue;
        // The C locale has no language of its own to look for.
        if (value == QLatin1String("C") || value == QLatin1String("POSIX")
            || value.startsWith(QLatin1String("C.")))
            return {};
        return value;
    }
    return {};
}

std::optional<KeyFile> readKeyFile(const QString &path)
{
    // The read can fail or succeed without data; callers see both as no file.
    const auto data = RegularFile::read(path);
    if (!data || !data->has_value())
        return std::nullopt;
    return KeyFile::parse(**data);
}

std::optional<DesktopNames::Application> application(const QString &id,
                                                     const DesktopNames::Sources &sources)
{
    // Only the first file found for the ID is looked at, so a hidden entry in the user's folder
    // also masks a system entry of that ID.
    const auto path = DesktopNames::desktopEntryPath(id, sources);
    if (!path)
        return std::nullopt;
    const auto entry = readKeyFile(*path);
    // An entry that is hidden (the user's way of removing a system one) or
    // is no application does not count as installed.
    if (!entry || !entry->hasGroup(desktopEntryGroup)
        || entry->value(desktopEntryGroup, QStringLiteral("Type")) != QLatin1String("Application")
        || entry->value(desktopEntryGroup, QStringLiteral("Hidden")) == QLatin1String("true"))
        return std::nullopt;
    const QString name
            = entry->localizedValue(desktopEntryGroup, QStringLiteral("Name"), sources.locale)
                      .value_or(QString())
                      .trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return DesktopNames::Application{ id, name };
}

// The order is the precedence, as defaultApplication() stops at the first installed match. With
// the desktops "kde" and "gnome", each folder yields kde-mimeapps.list, gnome-mimeapps.list and
// then mimeapps.list.
QStringList mimeAppsFiles(const DesktopNames::Sources &sources)
{
    QStringList folders{ sources.configHome };
    folders << sources.configDirs;
    folders << sources.dataHome + QStringLiteral("/applications");
    for (const QString &folder : sources.dataDirs)
        folders << folder + QStringLiteral("/applications");
    QStringList files;
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &desktop : sources.desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

struct CachedName
{
    std::optional<DesktopNames::Sources> sources;
    QString name;
};

QString cached(CachedName &slot, const DesktopNames::Sources &sources,
               QString (*compute)(const DesktopNames::Sources &))
{
    // Asking the same sources again is cheap: the answer is kept.
    static QMutex mutex;
    // One lock serves all slots and is held during compute, so threads asking together wait for
    // one lookup. compute must not call cached() itself: the mutex is not recursive.
    const QMutexLocker lock(&mutex);
    // The comparison covers all fields of the sources, so a changed locale or folder brings a new
    // lookup, while an edit inside the files does not.
    if (!slot.sources || *slot.sources != sources) {
        slot.name = compute(sources);
        slot.sources = sources;
    }
    return slot.name;
}

} // namespace

DesktopNames::Sources DesktopNames::Sources::current()
{
    Sources sources;
    sources.configHome = BaseDirectories::configHome();
    sources.configDirs = BaseDirectories::configDirs();
    sources.dataHome = BaseDirectories::dataHome();
    sources.dataDirs = BaseDirectories::dataDirs();
    // An unset variable splits into one empty string, which is skipped; "ubuntu:GNOME" gives
    // "ubuntu" and "gnome", in that order.
    for (const QString &desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'))) {
        if (!desktop.isEmpty())
            sources.desktops << desktop.toLower();
    }
    sources.locale = messagesLocale();
    return sources;
}

QString DesktopNames::fileManager()
{
    static CachedName slot;
    // The parameter type of compute picks the overload that takes sources.
    return cached(slot, Sources::current(), fileManager);
}

QString DesktopNames::fileManager(const Sources &sources)
{
    if (const auto manager = defaultApplication(folderType, sources))
        return manager->name;
    return fallbackFileManager;
}

QString DesktopNames::startupDisk()
{
    static CachedName slot;
    return cached(slot, Sources::current(), startupDisk);
}

QString DesktopNames::startupDisk(const Sources &sources)
{
    const auto table = RegularFile::read(sources.mountInfo);
    if (!table || !table->has_value())
        return fallbackStartupDisk;
    QList<MountEntry> roots = MountTable::parse(**table);
    // Only root mounts are passed on, so that the label of another volume can't be taken for the
    // start-up disk's.
    roots.removeIf([](const MountEntry &entry) { return entry.mountPoint != QLatin1String("/"); });
    Volumes::Sources volumeSources;
    volumeSources.sysRoot = sources.sysRoot;
    volumeSources.labelFolder = sources.labelFolder;
    // The last mount on "/" covers the earlier ones; Volumes keeps that one.
    for (const Volume &volume : Volumes::volumes(roots, volumeSources)) {
        // A label of nothing but spaces counts as none.
        const QString label = volume.name.value_or(QString()).trimmed();
        if (!label.isEmpty())
            return label;
    }
    return fallbackStartupDisk;
}

QString DesktopNames::settings()
{
    // A fixed name: neither the desktop nor the locale is consulted.
    return QStringLiteral("Settings");
}

std::optional<DesktopNames::Application> DesktopNames::defaultApplication(const QString &mimeType,
                                                                          const Sources &sources)
{
    for (const QString &file : mimeAppsFiles(sources)) {
        const auto list = readKeyFile(file);
        if (!list)
            continue;
        for (const QString &id : list->list(defaultsGroup, mimeType)) {
            if (auto found = application(id, sources))
                return found;
        }
    }
    return std::nullopt;
}

std::optional<QString> DesktopNames::desktopEntryPath(const QString &id, const Sources &sources)
{
    // A desktop file ID is a file name: anything with a slash in it would
    // let a list name a file outside the applications folders.
    if (!id.endsWith(QLatin1String(".desktop")) || id.contains(QLatin1Char('/'))
        || id.startsWith(QLatin1Char('.')))
        return std::nullopt;
    QStringList relatives{ id };
    QString relative = id;
    // Dashes become slashes from the left and stay so: "a-b-c.desktop" is also tried as
    // "a/b-c.desktop" and "a/b/c.desktop". A dash at index 0 ends the loop at once, leaving just
    // the ID as it stands.
    for (qsizetype dash = relative.indexOf(QLatin1Char('-')); dash > 0;
         dash = relative.indexOf(QLatin1Char('-'), dash + 1)) {
        relative[dash] = QLatin1Char('/');
        relatives << relative;
    }
    QStringList folders{ sources.dataHome };
    folders << sources.dataDirs;
    // Folders are the outer loop, so a subfolder spelling in the user's folder wins over the exact
    // ID in a system one.
    for (const QString &folder : std::as_const(folders)) {
        for (const QString &candidate : std::as_const(relatives)) {
            const QString path = folder + QStringLiteral("/applications/") + candidate;
            if (RegularFile::isRegular(path))
                return path;
        }
    }
    return std::nullopt;
}

} // namespace platform
