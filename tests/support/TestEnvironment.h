#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

/// A fresh HOME with its XDG folders for one test case, so that nothing a
/// test does touches the real user's files or another test's.
class TestEnvironment
{
public:
    /// Makes the folders, points HOME and XDG_* at them and reopens the
    /// standard user defaults there.
    static void beginTest();
    /// Takes down the stores' shared instances, so that the next case makes
    /// fresh ones, and removes the folders.
    static void endTest();

    static QString home();
    /// The home folder's URL, with the trailing slash of a folder.
    static QUrl homeURL();
    static QString configHome();
    static QString dataHome();
    static QString cacheHome();
};
