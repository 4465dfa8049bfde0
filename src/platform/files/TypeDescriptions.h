#pragma once

#include <QHash>
#include <QList>
#include <QMimeDatabase>
#include <QString>

#include <array>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

/// The localized type descriptions of items ("PDF document", "folder"), from
/// the MIME database by name only, never by content.
///
/// A lookup in the MIME database costs microseconds, too much for every item
/// of a large folder, so results are cached. What the database answers for a
/// name depends only on which of its glob patterns match the name. Patterns
/// of the form "*.ext" match exactly when the text after the name's last dot
/// is "ext", so names are cached under that text together with the few
/// other patterns ("*.tar.gz", "Makefile", "README*") that match them. Safe
/// from any thread.
class TypeDescriptions
{
    struct KeyHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view key) const
        {
            return std::hash<std::u16string_view>()(key);
        }
    };
    using KeyMap = std::unordered_map<std::u16string, QString, KeyHash, std::equal_to<>>;

public:
    static TypeDescriptions &shared();

    TypeDescriptions();
    TypeDescriptions(const TypeDescriptions &) = delete;
    TypeDescriptions &operator=(const TypeDescriptions &) = delete;

    /// The description of a file with this name (no folder part).
    QString forFileName(const QString &name);
    /// The description of a MIME type by its name ("inode/directory").
    QString forMimeType(const QString &mimeType);

    /// One thread's memo in front of the shared cache, for a run of many
    /// look-ups: it takes the shared lock once per distinct type instead of
    /// once per name, and hands out texts of its own, so that threads
    /// listing one folder together never share a reference count. For one
    /// thread at a time.
    class Memo
    {
    public:
        explicit Memo(TypeDescriptions &descriptions = TypeDescriptions::shared());

        QString forFileName(const QString &name);
        QString forMimeType(const QString &mimeType);

    private:
        TypeDescriptions &m_descriptions;
        KeyMap m_byKey;
        QHash<QString, QString> m_byMimeType;
        std::u16string m_storage;
    };

private:
    // A glob pattern that the suffix after the last dot does not decide,
    // with cheap necessary conditions checked before the whole pattern.
    struct Pattern
    {
        QString glob;
        QString prefix;
        QString suffix;
        QString infix;
        Qt::CaseSensitivity caseSensitivity{ Qt::CaseInsensitive };
    };

    // Pattern indexes by one character, without hashing for ASCII.
    class CharacterIndex
    {
    public:
        QList<qsizetype> &operator[](QChar c)
        {
            return c.unicode() < m_ascii.size() ? m_ascii[c.unicode()] : m_others[c];
        }
        const QList<qsizetype> *find(QChar c) const
        {
            if (c.unicode() < m_ascii.size())
                return &m_ascii[c.unicode()];
            const auto it = m_others.constFind(c);
            return it == m_others.constEnd() ? nullptr : &*it;
        }

    private:
        std::array<QList<qsizetype>, 128> m_ascii;
        QHash<QChar, QList<qsizetype>> m_others;
    };

    void loadPatterns();
    void addPattern(const QString &glob, Qt::CaseSensitivity caseSensitivity);
    /// The cache key: the text from the last dot, then the other patterns
    /// that match; composed in the storage only when it is more than a part
    /// of the name, so that most look-ups allocate nothing. Takes no lock:
    /// the patterns do not change once loaded.
    std::u16string_view keyFor(const QString &name, std::u16string &storage);
    QString forKey(std::u16string_view key, const QString &name);
    QString descriptionLocked(const QString &mimeType);

    // The patterns are loaded once, by whichever thread asks first; the
    // mutex guards the database and the caches.
    std::once_flag m_patternsLoaded;
    std::mutex m_mutex;
    QMimeDatabase m_database;
    // Without the database's pattern files nothing can be shared safely.
    bool m_patternsKnown{ false };
    QList<Pattern> m_patterns;
    // Pattern indexes by the lower-cased first character of their literal
    // prefix, by the last character of their literal suffix, and the rest.
    CharacterIndex m_byFirst;
    CharacterIndex m_byLast;
    QList<qsizetype> m_unindexed;
    KeyMap m_byKey;
    QHash<QString, QString> m_byMimeType;
};

} // namespace platform
