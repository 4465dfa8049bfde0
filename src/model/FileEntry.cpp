/*
 * Hashes an entry by chaining its fields, one after another, through a running seed; it covers
 * every field that equality compares, so equal entries hash alike.
 */
#include "FileEntry.h"

namespace {

// An absent optional hashes differently from every present value.
template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const FileEntry &entry, size_t seed)
{
    seed = qHashMulti(seed, entry.url, entry.isDirectory);
    seed = hashOptional(entry.modified, seed);
    seed = hashOptional(entry.added, seed);
    seed = hashOptional(entry.size, seed);
    return hashOptional(entry.kind, seed);
}
