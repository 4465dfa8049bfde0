#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class UserDefaults;
}

/// The paths typed into the go-to field, newest first, kept in the user
/// defaults; merged on request with the Finder's own go-to history, which is
/// only ever read. The file managers of this desktop keep no such history:
/// it comes from the other platform's preferences file when one is present,
/// and otherwise adds nothing.
class PathHistoryStore final
{
public:
    static constexpr qsizetype limit = 50;
    static const QString key;
    /// Where the Finder keeps its go-to history.
    static const QString finderKey;
    static const QString finderDomain;

    explicit PathHistoryStore(platform::UserDefaults &defaults);
    static PathHistoryStore &shared();

    /// Stores a typed path, trimmed, at the front; an equal older entry goes
    /// and only the newest `limit` entries stay. A blank text stores nothing.
    void record(const QString &text);
    /// The stored entries, then the Finder's that are not among them, each
    /// text once, in that order.
    QStringList combined() const;

private:
    QStringList stored() const;
    static QStringList finderHistory();

    platform::UserDefaults &m_defaults;
};
