#pragma once

#include "core/SharedInstance.h"

namespace platform {

/// Takes down every store's shared instance, so that the next use makes a
/// fresh one. The test environment does this between test cases.
class SharedInstancesReset
{
public:
    static void resetAll() { SharedInstances::destroyAll(); }
};

} // namespace platform
