#include "windows/BrowserWindowTest.h"

#include <QByteArrayView>
#include <QMetaObject>
#include <QWidget>

namespace platform {

bool BrowserWindowTest::passes(const QWidget *window)
{
    if (!window)
        return false;
    // The panel class lives in the shell, above this layer, so it is named
    // rather than included; inherits() also accepts subclasses of it.
    if (window->inherits("PickerPanel"))
        return true;
    return QByteArrayView(window->metaObject()->className()).contains("Popover");
}

} // namespace platform
