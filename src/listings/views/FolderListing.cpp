#include "views/FolderListing.h"

#include "DirectoryLoader.h"

namespace {
quint64 g_totalListings = 0;
}

quint64 FolderListing::totalListings()
{
    return g_totalListings;
}

const QList<FileEntry> &FolderListing::entries(const Inputs &inputs)
{
    if (m_inputs != inputs) {
        m_entries = DirectoryLoader::load(inputs.folder, inputs.filter, inputs.sortKey,
                                          inputs.ascending);
        m_inputs = inputs;
        ++m_generation;
        ++g_totalListings;
    }
    return m_entries;
}
