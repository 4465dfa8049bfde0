#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// The names this desktop gives to the components that the application's
/// texts speak of: the user's file manager, the start-up disk and the
/// settings application. The answers for the environment are kept for as
/// long as the sources it names stay the same, so asking is cheap, from any
/// thread; the forms that take sources look afresh each time.
class DesktopNames
{
public:
    static inline const QString fallbackFileManager = QStringLiteral("Files");
    static inline const QString fallbackStartupDisk = QStringLiteral("Computer");

    /// Where the answers come from, each as the freedesktop conventions
    /// place it.
    struct Sources
    {
        /// $XDG_CONFIG_HOME, else ~/.config.
        QString configHome;
        /// $XDG_CONFIG_DIRS, else /etc/xdg.
        QStringList configDirs;
        /// $XDG_DATA_HOME, else ~/.local/share.
        QString dataHome;
        /// $XDG_DATA_DIRS, else /usr/local/share and /usr/share.
        QStringList dataDirs;
        /// $XDG_CURRENT_DESKTOP's names in lower case, for the
        /// desktop-specific "<desktop>-mimeapps.list" files.
        QStringList desktops;
        /// The messages locale: $LC_ALL, else $LC_MESSAGES, else $LANG.
        QString locale;
        /// The mount table, and where the volumes' labels are learnt (see
        /// Volumes::Sources).
        QString mountInfo{ QStringLiteral("/proc/self/mountinfo") };
        QString sysRoot{ QStringLiteral("/sys") };
        QString labelFolder{ QStringLiteral("/dev/disk/by-label") };

        /// The sources the environment names now.
        static Sources current();
        bool operator==(const Sources &) const = default;
    };

    /// An installed application, from its desktop entry.
    struct Application
    {
        /// The desktop file ID ("org.gnome.Nautilus.desktop").
        QString id;
        /// The entry's Name for the locale.
        QString name;
        bool operator==(const Application &) const = default;
    };

    /// The user's file manager: the name of the desktop's default application
    /// for folders, "Files" when there is none. A change of the default while
    /// the application runs shows at its next start.
    static QString fileManager();
    static QString fileManager(const Sources &sources);

    /// The root file system's label, "Computer" when it has none.
    static QString startupDisk();
    static QString startupDisk(const Sources &sources);

    /// The desktop's settings application.
    static QString settings();

    /// The default application for the MIME type, as the mimeapps.list files
    /// name it: the files are taken in order of precedence (the
    /// desktop-specific file before the plain one in each of the user's
    /// configuration folder, the system's configuration folders, the user's
    /// and the system's applications folders), and the first application in
    /// their "Default Applications" that is installed wins. Associations
    /// that are not defaults do not count: for folders they name disk-usage
    /// tools and editors as readily as file managers.
    static std::optional<Application> defaultApplication(const QString &mimeType,
                                                         const Sources &sources);

    /// The desktop entry for a desktop file ID in the applications folders,
    /// in order of precedence; a "-" of the ID may stand for a subfolder
    /// ("kde-dolphin.desktop" is also "kde/dolphin.desktop").
    static std::optional<QString> desktopEntryPath(const QString &id, const Sources &sources);
};

} // namespace platform
