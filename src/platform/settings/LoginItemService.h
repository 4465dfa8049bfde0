#pragma once

#include "core/Result.h"

#include <QString>

namespace platform {

/// The application's login item: an XDG autostart entry,
/// $XDG_CONFIG_HOME/autostart/quaddle.desktop, that starts this program when
/// the user logs in. The entry's path is resolved at every call.
///
/// How the entry reads as a status, as the user of a desktop sees it:
/// - no entry, or one with Hidden=true (which the autostart rules define as
///   deleted): notRegistered;
/// - an entry that the desktop's startup settings switched off
///   (X-GNOME-Autostart-enabled=false): requiresApproval, since it is
///   registered and only waits for the user to allow it there;
/// - any other entry: enabled;
/// - no program to start (the executable is missing): notFound.
class LoginItemService
{
public:
    /// The raw values are stable; a value outside the four named ones stands
    /// for a status this code does not know.
    enum class Status : int { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

    /// A login item that starts the program at the path; an empty path means
    /// this application's own executable.
    explicit LoginItemService(const QString &program = {});
    virtual ~LoginItemService() = default;

    /// The login item of this application.
    static LoginItemService &shared();

    static QString entryPath();

    virtual Status status() const;
    /// Writes the entry so that the program starts at login; an entry the
    /// user switched off is switched on again. A failure's text is what the
    /// user reads.
    virtual Result<void> registerService();
    /// Removes the entry; with no entry there is nothing to do.
    virtual Result<void> unregisterService();

private:
    QString program() const;

    QString m_program;
};

} // namespace platform
