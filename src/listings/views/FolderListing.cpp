#include "views/FolderListing.h"

#include "DirectoryLoader.h"
#include "core/BackgroundWork.h"

#include <memory>

namespace {

quint64 g_totalListings = 0;

/// Below this, freeing costs less than handing the listing to a worker.
constexpr qsizetype kReleasedOnWorker = 512;

} // namespace

quint64 FolderListing::totalListings()
{
    return g_totalListings;
}

const QList<FileEntry> &FolderListing::entries(const Inputs &inputs)
{
    if (m_inputs != inputs) {
        QList<FileEntry> listed = DirectoryLoader::load(inputs.folder, inputs.filter,
                                                        inputs.sortKey, inputs.ascending);
        release(m_entries);
        m_entries = std::move(listed);
        m_inputs = inputs;
        ++m_generation;
        ++g_totalListings;
    }
    return m_entries;
}

void FolderListing::release(QList<FileEntry> &entries)
{
    // Only the last holder frees the items; the others just let go.
    if (entries.size() < kReleasedOnWorker || !entries.isDetached()) {
        entries = {};
        return;
    }
    auto held = std::make_shared<QList<FileEntry>>(std::move(entries));
    entries = {};
    platform::BackgroundWork::run(
            std::weak_ptr<const void>(),
            [held](const platform::CancellationToken &) { *held = {}; }, {},
            platform::BackgroundWork::low);
}
