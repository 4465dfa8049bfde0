#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// Icons for the SF Symbols names the interface is written against, drawn
/// from the desktop's icon theme (Adwaita when the desktop names none).
/// Main thread only, as every use of QIcon.
class Symbols
{
public:
    /// The icon for the symbol name; a generic icon for a name the table
    /// does not know or the theme cannot draw, never a null icon.
    static QIcon icon(const QString &name);

    /// The icon-theme name the symbol maps to, or none for an unknown name.
    static std::optional<QString> themeName(const QString &name);

    /// Every symbol name the table knows, in table order.
    static QStringList names();

    /// The icon used where a symbol has none.
    static QIcon fallbackIcon();

    /// Makes the theme icons findable where the platform sets up no theme
    /// (the offscreen platform, bare window managers): adds the XDG icon
    /// folders to the search path and uses Adwaita. Runs once; icon() calls
    /// it, and anyone drawing theme icons directly may too.
    static void installIconTheme();
};

} // namespace platform
