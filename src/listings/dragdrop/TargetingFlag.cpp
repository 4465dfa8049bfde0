/*
 * Emits valueChanged on every call, even when the value is unchanged.
 */
#include "dragdrop/TargetingFlag.h"

void TargetingFlag::setValue(bool value)
{
    m_value = value;
    Q_EMIT valueChanged(value);
}
