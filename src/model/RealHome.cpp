#include "RealHome.h"

#include "core/FileURL.h"

#include <QDir>

QUrl RealHome::url()
{
    // $HOME is the account's home here (there is no sandbox container to see
    // past), and following it keeps tests inside their temporary home.
    return platform::FileURL::folderURL(QDir::homePath());
}
