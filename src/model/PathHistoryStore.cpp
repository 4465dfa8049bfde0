/*
 * Keeps typed paths as a string list in the user defaults and joins them on request with a list
 * from another application's preferences. record() rewrites the stored list as a whole, and
 * combined() reads both lists anew. Nothing is cached here, so a change made to either list
 * elsewhere is picked up on the next call.
 */
#include "PathHistoryStore.h"

#include "SettingsWriteLog.h"
#include "core/MainThread.h"
#include "core/SharedInstance.h"
#include "settings/Preferences.h"
#include "settings/UserDefaults.h"

#include <QSet>

const QString PathHistoryStore::key = QStringLiteral("goToPathHistory");
const QString PathHistoryStore::finderKey = QStringLiteral("GoToFieldHistory");
const QString PathHistoryStore::finderDomain = QStringLiteral("com.apple.finder");

PathHistoryStore::PathHistoryStore(platform::UserDefaults &defaults)
    : m_defaults(defaults)
{}

PathHistoryStore &PathHistoryStore::shared()
{
    return platform::SharedInstance<PathHistoryStore>::get(
            [] { return new PathHistoryStore(platform::UserDefaults::standard()); });
}

QStringList PathHistoryStore::stored() const
{
    // A stored value of another shape counts as empty; the next record()
    // replaces it.
    return m_defaults.stringArrayForKey(key).value_or(QStringList());
}

void PathHistoryStore::record(const QString &text)
{
    // The list is read, changed and written back in separate steps; keeping to one thread stops
    // two calls from interleaving and losing an entry.
    QUADDLE_ASSERT_MAIN_THREAD();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    QStringList history = stored();
    // With a, b, c stored, recording b gives b, a, c. A new text on a full list makes 51 entries,
    // and the resize drops the last, which is the oldest.
    history.removeAll(trimmed);
    history.prepend(trimmed);
    if (history.size() > limit)
        history.resize(limit);
    SettingsWriteLog::report(m_defaults.set(key, history));
}

QStringList PathHistoryStore::combined() const
{
    QStringList result;
    QSet<QString> seen;
    const auto append = [&](const QStringList &entries) {
        for (const auto &entry : entries) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                result.append(entry);
            }
        }
    };
    append(stored());
    append(finderHistory());
    return result;
}

QStringList PathHistoryStore::finderHistory()
{
    // An unreadable or damaged preferences file contributes nothing, as a
    // missing one does.
    const auto found = platform::Preferences::appValue(finderKey, finderDomain);
    // The outer check is for a failed read, the inner one for a read that found no value.
    if (!found || !*found)
        return {};
    const QVariant &value = **found;
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return {};
    QStringList history;
    for (const auto &entry : value.toList()) {
        // One entry that is not a string discards the whole list, not just that entry.
        if (entry.typeId() != QMetaType::QString)
            return {};
        history.append(entry.toString());
    }
    return history;
}
