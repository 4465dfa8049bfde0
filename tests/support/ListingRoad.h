#pragma once

#include "files/FileSystem.h"

#include <limits>
#include <ostream>
#include <string>

/// The two ways a folder is listed: on the calling thread alone, or spread
/// over the background pool in batches of `batch` names at first (one, so
/// that even the small folders of a test are read in many batches that
/// finish in any order), once `threshold` names have been read.
struct ListingRoad
{
    bool parallel{ false };
    qsizetype batch{ 1 };
    qsizetype threshold{ 0 };

    static ListingRoad singleThreaded() { return {}; }
    static ListingRoad spread(qsizetype batch = 1, qsizetype threshold = 0)
    {
        return { true, batch, threshold };
    }

    std::string name() const
    {
        if (!parallel)
            return "SingleThreaded";
        return "Parallel" + std::to_string(batch)
               + (threshold > 0 ? "From" + std::to_string(threshold) : std::string());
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
                { road.parallel ? road.threshold : std::numeric_limits<qsizetype>::max(),
                  road.batch }))
    {}
    ~ScopedListingRoad() { platform::FileSystem::setSpread(m_previous); }
    ScopedListingRoad(const ScopedListingRoad &) = delete;
    ScopedListingRoad &operator=(const ScopedListingRoad &) = delete;

private:
    platform::FileSystem::Spread m_previous;
};
