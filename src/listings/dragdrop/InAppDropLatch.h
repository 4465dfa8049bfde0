#pragma once

/// A process-wide flag: set at the start of every drop the import routine
/// handles, read and cleared by the drag source when one of its own drags
/// ends with an operation. A drag whose items went to another application
/// finds it unset.
class InAppDropLatch
{
public:
    static bool armed();
    static void setArmed(bool armed);
};
