#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

/// The order key of listings.
class SortKey
{
public:
    enum Value { name, dateModified, dateAdded, size, kind };

    constexpr SortKey(Value value = name)
        : m_value(value)
    {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    /// The case whose raw text is exactly the given text (case-sensitive).
    static std::optional<SortKey> fromRawValue(const QString &raw);
    static QList<SortKey> allCases();

private:
    Value m_value;
};

inline size_t qHash(SortKey mode, size_t seed = 0)
{
    return ::qHash(static_cast<int>(SortKey::Value(mode)), seed);
}
