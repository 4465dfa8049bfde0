#pragma once

#include <QUrl>

/// The current user's home folder, as a folder URL with a trailing slash.
class RealHome
{
public:
    /// Obtained once, on first use, and kept for the whole run.
    static const QUrl &url();
};
