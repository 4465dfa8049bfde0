#include "desktop/Symbols.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>

namespace platform {

namespace {

struct Row
{
    const char *symbol;
    const char *themeName;
};

// Each symbol maps to the theme icon that draws what it stands for in this
// interface, chosen by its picture rather than by its name: "doc" marks the
// Documents folder, so it is the documents folder icon; the theme's desktop
// folder icon is the plain folder, so the Desktop is a screen; the theme's
// information icon is a light bulb and its jump icon a turning arrow, so
// "info.circle" is the about icon (an i in a circle) and the go-to arrow the
// plain forward arrow, the theme having no arrow in a circle.
constexpr Row kTable[] = {
    // Drop outcomes and warnings.
    { "checkmark.circle.fill", "emblem-default-symbolic" },
    { "exclamationmark.triangle.fill", "dialog-warning-symbolic" },
    { "info.circle", "help-about-symbolic" },
    // Places and folders.
    { "folder", "folder-symbolic" },
    { "house", "user-home-symbolic" },
    { "menubar.dock.rectangle", "video-display-symbolic" },
    { "desktopcomputer", "computer-symbolic" },
    { "doc", "folder-documents-symbolic" },
    { "arrow.down.circle", "folder-download-symbolic" },
    { "film", "folder-videos-symbolic" },
    { "music.note", "folder-music-symbolic" },
    { "photo", "folder-pictures-symbolic" },
    { "person.crop.square", "folder-publicshare-symbolic" },
    { "square.grid.3x3", "view-app-grid-symbolic" },
    { "clock", "document-open-recent-symbolic" },
    { "clock.arrow.circlepath", "document-open-recent-symbolic" },
    { "trash", "user-trash-symbolic" },
    { "heart", "emblem-favorite-symbolic" },
    // Volumes.
    { "internaldrive", "drive-harddisk-symbolic" },
    { "externaldrive", "drive-removable-media-symbolic" },
    { "externaldrive.connected.to.line.below", "network-server-symbolic" },
    { "eject", "media-eject-symbolic" },
    { "eject.fill", "media-eject-symbolic" },
    // Navigation and view controls.
    { "chevron.left", "go-previous-symbolic" },
    { "chevron.right", "go-next-symbolic" },
    { "chevron.down", "go-down-symbolic" },
    { "arrow.up", "go-up-symbolic" },
    { "arrow.down", "go-down-symbolic" },
    { "arrow.up.arrow.down", "view-sort-ascending-symbolic" },
    { "arrow.right.circle", "go-next-symbolic" },
    { "arrow.triangle.2.circlepath", "emblem-synchronizing-symbolic" },
    { "square.grid.2x2", "view-grid-symbolic" },
    { "list.bullet", "view-list-symbolic" },
    { "rectangle.split.3x1", "view-dual-symbolic" },
    { "sidebar.right", "sidebar-show-right-symbolic" },
    { "magnifyingglass", "edit-find-symbolic" },
    { "xmark", "window-close-symbolic" },
    { "ellipsis", "view-more-horizontal-symbolic" },
    // Windows, preferences and the shell.
    { "macwindow", "focus-windows-symbolic" },
    { "menubar.arrow.up.rectangle", "focus-top-bar-symbolic" },
    { "gear", "emblem-system-symbolic" },
    { "gearshape", "applications-system-symbolic" },
    { "wrench.and.screwdriver", "preferences-system-symbolic" },
    { "terminal", "utilities-terminal-symbolic" },
    { "power", "system-shutdown-symbolic" },
};

constexpr const char *kFallbackThemeName = "image-missing";
constexpr const char *kDefaultTheme = "Adwaita";

/// The last resort when no theme is installed at all: a plain grey disc, so
/// that a button or row never loses its icon.
QIcon paintedFallback()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(128, 128, 128));
    painter.drawEllipse(QRectF(4, 4, 24, 24));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

void Symbols::installIconTheme()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QStringList paths = QIcon::themeSearchPaths();
    const auto dataIconFolders
            = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                        QStringLiteral("icons"), QStandardPaths::LocateDirectory);
    for (const auto &folder : dataIconFolders) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    // hicolor is only the base every theme inherits from; it draws none of
    // the symbolic icons the table names.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QString::fromLatin1(kDefaultTheme));
    if (QIcon::fallbackThemeName().isEmpty()
        || QIcon::fallbackThemeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QString::fromLatin1(kDefaultTheme));
}

std::optional<QString> Symbols::themeName(const QString &name)
{
    for (const auto &row : kTable) {
        if (name == QLatin1String(row.symbol))
            return QString::fromLatin1(row.themeName);
    }
    return std::nullopt;
}

QStringList Symbols::names()
{
    QStringList names;
    for (const auto &row : kTable)
        names.append(QString::fromLatin1(row.symbol));
    return names;
}

QIcon Symbols::fallbackIcon()
{
    installIconTheme();
    // Kept for the life of the process and never destroyed: icon engines come
    // from plugins that are gone by the time static objects are torn down.
    static const QIcon *icon = new QIcon([] {
        const QString name = QString::fromLatin1(kFallbackThemeName);
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            QIcon styled = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
            if (!styled.isNull())
                return styled;
        }
        return paintedFallback();
    }());
    return *icon;
}

QIcon Symbols::icon(const QString &name)
{
    installIconTheme();
    if (const auto theme = themeName(name); theme && QIcon::hasThemeIcon(*theme))
        return QIcon::fromTheme(*theme);
    return fallbackIcon();
}

} // namespace platform
