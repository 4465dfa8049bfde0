#include "core/SharedInstance.h"

#include "core/MainThread.h"

#include <vector>

namespace platform {

namespace {

std::vector<std::function<void()>> &destroyers()
{
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void SharedInstances::remember(std::function<void()> destroy)
{
    QUADDLE_ASSERT_MAIN_THREAD();
    destroyers().push_back(std::move(destroy));
}

void SharedInstances::destroyAll()
{
    QUADDLE_ASSERT_MAIN_THREAD();
    // A store's destructor may still reach for another store's shared(),
    // which makes and remembers a new one; those go in a later round.
    while (!destroyers().empty()) {
        auto round = std::exchange(destroyers(), {});
        for (auto destroy = round.rbegin(); destroy != round.rend(); ++destroy)
            (*destroy)();
    }
}

} // namespace platform
