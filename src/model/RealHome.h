#pragma once

#include <QUrl>

/// The current user's home folder, as a folder URL with a trailing slash.
class RealHome
{
public:
    /// Resolved from $HOME at each call, so that it follows a changed HOME
    /// (each test case has its own).
    static QUrl url();
};
