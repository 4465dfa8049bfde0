#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

/// How the current folder is shown.
class ViewMode
{
public:
    enum Value { icons, list, columns };

    constexpr ViewMode(Value value = icons)
        : m_value(value)
    {}
    constexpr operator Value() const { return m_value; }

    QString rawValue() const;
    /// The case whose raw text is exactly the given text (case-sensitive).
    static std::optional<ViewMode> fromRawValue(const QString &raw);
    static QList<ViewMode> allCases();

private:
    Value m_value;
};

inline size_t qHash(ViewMode mode, size_t seed = 0)
{
    return ::qHash(static_cast<int>(ViewMode::Value(mode)), seed);
}
