#pragma once

#include <QUrl>

/// Locations that are not folders on disk; they use the scheme "quaddle".
class SmartFolders
{
public:
    static const QString scheme;

    /// "quaddle:///recents": listed from the Recents store instead of a folder.
    static const QUrl &recents();

    /// Whether the URL is one of these locations (never a drop target).
    static bool isSmartFolder(const QUrl &url);
};
