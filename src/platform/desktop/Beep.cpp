#include "desktop/Beep.h"

#include "core/ScopedOverride.h"

#include <QApplication>

namespace platform {

void beep()
{
    if (auto *stand = OverrideSlot<BeepOverride>::current()) {
        stand->beep();
        return;
    }
    QApplication::beep();
}

} // namespace platform
