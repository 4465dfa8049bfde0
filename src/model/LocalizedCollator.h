#pragma once

#include <QCollator>
#include <QLocale>
#include <QString>

#include <optional>

/// The system's localized, case-insensitive order of texts: the current
/// locale's collation with letter case ignored (accents still count), so
/// names that differ only in case compare equal. It is not the numeric order
/// of some file managers: "file10" sorts before "file2", as the comparison
/// of the platform the design comes from does.
///
/// Sorting compares precomputed keys, because a locale-aware comparison
/// costs far more than comparing two keys.
class LocalizedCollator
{
public:
    /// A text's position in the order; keys compare as their texts do.
    class Key
    {
    public:
        int compare(const Key &other) const
        {
            return m_sortKey ? m_sortKey->compare(*other.m_sortKey)
                             : m_folded.compare(other.m_folded);
        }

    private:
        friend class LocalizedCollator;
        std::optional<QCollatorSortKey> m_sortKey;
        QString m_folded;
    };

    explicit LocalizedCollator(const QLocale &locale = QLocale());

    /// The collator of the current default locale, kept per thread.
    static const LocalizedCollator &current();

    QLocale locale() const { return m_collator.locale(); }
    Key key(const QString &text) const;
    int compare(const QString &a, const QString &b) const;

private:
    QCollator m_collator;
    // The C locale has no collation; there the order is that of the texts'
    // case-folded code units, which Qt's own C collator would not fold.
    bool m_isC{ false };
};
