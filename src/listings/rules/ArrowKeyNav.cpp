#include "rules/ArrowKeyNav.h"

#include "desktop/Keyboard.h"
#include "events/KeyEvent.h"
#include "windows/BrowserWindowTest.h"

#include <algorithm>

std::optional<QUrl> ArrowKeyNav::step(const QList<FileEntry> &entries,
                                      const std::optional<QUrl> &current, int by)
{
    const qsizetype count = entries.size();
    if (count == 0)
        return std::nullopt;
    const auto fromNothing = [&] { return by < 0 ? entries.last().url : entries.first().url; };
    if (!current)
        return fromNothing();
    const auto found = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const FileEntry &entry) { return entry.url == *current; });
    if (found == entries.cend())
        return fromNothing();
    const qsizetype index = found - entries.cbegin();
    return entries.at(std::clamp<qsizetype>(index + by, 0, count - 1)).url;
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
