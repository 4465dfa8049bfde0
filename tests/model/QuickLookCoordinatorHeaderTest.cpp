// The coordinator's header comes first and alone, so that this file builds
// only while the header holds everything its own members need.
#include "QuickLookCoordinator.h"

#include <gtest/gtest.h>

TEST(QuickLookCoordinatorHeader, StandsAlone)
{
    QuickLookCoordinator coordinator;
    EXPECT_EQ(coordinator.boundState(), nullptr);
    EXPECT_EQ(coordinator.item(), nullptr);
}
