#pragma once

#include <QHash>
#include <QList>
#include <QMimeDatabase>
#include <QMutex>
#include <QRegularExpression>
#include <QString>

namespace platform {

/// The localized type descriptions of items ("PDF document", "folder"), from
/// the MIME database by name only, never by content.
///
/// A lookup in the MIME database costs microseconds, too much for every item
/// of a large folder, so results are cached. Most names are typed by the text
/// after their last dot alone, and share one cache entry per such suffix; a
/// name that one of the database's other patterns ("*.tar.gz", "Makefile",
/// "README*") might match gets an entry of its own. Safe from any thread.
class TypeDescriptions
{
public:
    static TypeDescriptions &shared();

    TypeDescriptions();
    TypeDescriptions(const TypeDescriptions &) = delete;
    TypeDescriptions &operator=(const TypeDescriptions &) = delete;

    /// The description of a file with this name (no folder part).
    QString forFileName(const QString &name);
    /// The description of a MIME type by its name ("inode/directory").
    QString forMimeType(const QString &mimeType);

private:
    // A glob pattern that the suffix after the last dot does not decide,
    // with cheap necessary conditions checked before the expression.
    struct Pattern
    {
        QString prefix;
        QString suffix;
        QString infix;
        QRegularExpression expression;
    };

    void loadPatterns();
    void addPattern(const QString &glob);
    bool mightMatchOtherPattern(const QString &name) const;
    QString descriptionLocked(const QString &mimeType);

    QMutex m_mutex;
    QMimeDatabase m_database;
    bool m_patternsLoaded{ false };
    // Without the database's pattern files nothing can be shared safely.
    bool m_patternsKnown{ false };
    QList<Pattern> m_patterns;
    // Pattern indexes by the lower-cased first character of their literal
    // prefix, by the last character of their literal suffix, and the rest.
    QHash<QChar, QList<qsizetype>> m_byFirst;
    QHash<QChar, QList<qsizetype>> m_byLast;
    QList<qsizetype> m_unindexed;
    QHash<QString, QString> m_byKey;
    QHash<QString, QString> m_byMimeType;
};

} // namespace platform
