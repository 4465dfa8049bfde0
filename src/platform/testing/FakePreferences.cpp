/*
 * Answers preference lookups from a hash keyed by domain first, then key, an order that all three
 * methods must share.
 */
#include "testing/FakePreferences.h"

namespace platform {

void FakePreferences::setValue(const QString &key, const QString &domain, const QVariant &value)
{
    m_values.insert({ domain, key }, value);
}

void FakePreferences::removeValue(const QString &key, const QString &domain)
{
    m_values.remove({ domain, key });
}

std::optional<QVariant> FakePreferences::appValue(const QString &key, const QString &domain) const
{
    const auto found = m_values.find({ domain, key });
    // A missing entry gives nullopt, which differs from a stored but invalid QVariant.
    if (found == m_values.end())
        return std::nullopt;
    return *found;
}

} // namespace platform
