#pragma once

#include "FileEntry.h"

#include <QList>
#include <QUrl>

#include <optional>

namespace platform {
class KeyEvent;
}

/// Steps a selection through a listing, and recognises Command-R.
class ArrowKeyNav
{
public:
    ArrowKeyNav() = delete;

    /// The entry reached from the current one by the step (negative: towards
    /// the start), clamped at both ends, never wrapped. Without a current
    /// entry, or one not in the listing, a negative step gives the last entry
    /// and any other step the first. None for an empty listing.
    static std::optional<QUrl> step(const QList<FileEntry> &entries,
                                    const std::optional<QUrl> &current, int by);
    /// The same as a position in the entries. A caller that knows where the
    /// current entry stood (its last step's result) gives that as the hint,
    /// which spares the search when the entry is still there; only listings
    /// that name each item once may give one, as every folder listing does.
    static std::optional<qsizetype> stepIndex(const QList<FileEntry> &entries,
                                              const std::optional<QUrl> &current, int by,
                                              std::optional<qsizetype> hint = std::nullopt);

    /// Command-R alone (no other modifier, Caps Lock included) typed into a
    /// browser window while no text view is being edited there.
    static bool isRevealInFinder(const platform::KeyEvent &event);
};
