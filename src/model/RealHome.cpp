#include "RealHome.h"

#include <QDir>

QUrl RealHome::url()
{
    // $HOME is the account's home here (there is no sandbox container to see
    // past), and following it keeps tests inside their temporary home.
    auto path = QDir::homePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path);
}
