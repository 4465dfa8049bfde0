#pragma once

#include "files/FileSystem.h"

#include <limits>
#include <ostream>
#include <string>

/// The two ways a folder is listed: on the calling thread alone, or spread
/// over the background pool in batches of `batch` names (one, so that even
/// the small folders of a test are read in many batches that finish in any
/// order).
struct ListingRoad
{
    bool parallel{ false };
    qsizetype batch{ 1 };

    static ListingRoad singleThreaded() { return {}; }
    static ListingRoad spread(qsizetype batch = 1) { return { true, batch }; }

    std::string name() const
    {
        return parallel ? "Parallel" + std::to_string(batch) : "SingleThreaded";
    }
};

inline void PrintTo(const ListingRoad &road, std::ostream *out)
{
    *out << road.name();
}

/// Lists folders on the road for as long as it lives.
class ScopedListingRoad
{
public:
    explicit ScopedListingRoad(const ListingRoad &road)
        : m_previous(platform::FileSystem::setSpread(
                { road.parallel ? 0 : std::numeric_limits<qsizetype>::max(), road.batch }))
    {}
    ~ScopedListingRoad() { platform::FileSystem::setSpread(m_previous); }
    ScopedListingRoad(const ScopedListingRoad &) = delete;
    ScopedListingRoad &operator=(const ScopedListingRoad &) = delete;

private:
    platform::FileSystem::Spread m_previous;
};
