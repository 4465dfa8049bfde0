/*
 * Works out which entry a keyboard step lands on, and recognises the Command-R key event. The step
 * is computed as an index, which is turned into a URL for callers that want one.
 */
#include "rules/ArrowKeyNav.h"

#include "desktop/Keyboard.h"
#include "events/KeyEvent.h"
#include "windows/BrowserWindowTest.h"

#include <algorithm>

std::optional<QUrl> ArrowKeyNav::step(const QList<FileEntry> &entries,
                                      const std::optional<QUrl> &current, int by)
{
    const auto index = stepIndex(entries, current, by);
    return index ? std::optional(entries.at(*index).url) : std::nullopt;
}

std::optional<qsizetype> ArrowKeyNav::stepIndex(const QList<FileEntry> &entries,
                                                const std::optional<QUrl> &current, int by,
                                                std::optional<qsizetype> hint)
{
    const qsizetype count = entries.size();
    if (count == 0)
        return std::nullopt;
    // Without a current entry in the list, a step enters from the end it comes from: among 5
    // entries, -1 gives index 4 and 1 gives index 0.
    const qsizetype fromNothing = by < 0 ? count - 1 : 0;
    if (!current)
        return fromNothing;
    qsizetype index = -1;
    // A stale hint is harmless: unless its entry still has the current URL, the list is searched
    // for the first match.
    if (hint && *hint >= 0 && *hint < count && entries.at(*hint).url == *current) {
        index = *hint;
    } else {
        const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                        [&](const FileEntry &e) { return e.url == *current; });
        if (found == entries.cend())
            return fromNothing;
        index = found - entries.cbegin();
    }
    // Steps stop at the ends and do not wrap: from index 4 of 5, a step of 1 stays at 4.
    return std::clamp<qsizetype>(index + by, 0, count - 1);
}

bool ArrowKeyNav::isRevealInFinder(const platform::KeyEvent &event)
{
    using namespace platform::ModifierFlag;
    if (!event.window() || !platform::BrowserWindowTest::passes(event.window())
        || event.isEditingText())
        return false;
    return event.keyCode() == platform::KeyCode::r
           && (event.modifierFlags() & deviceIndependentMask) == command;
}
