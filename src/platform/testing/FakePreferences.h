#pragma once

#include "core/ScopedOverride.h"
#include "settings/Preferences.h"

#include <QHash>
#include <QPair>

namespace platform {

/// Test double: while it lives, Preferences::appValue() answers from its
/// values only.
class FakePreferences final : public Preferences::Override
{
public:
    void setValue(const QString &key, const QString &domain, const QVariant &value);
    void removeValue(const QString &key, const QString &domain);
    std::optional<QVariant> appValue(const QString &key, const QString &domain) const override;

private:
    QHash<QPair<QString, QString>, QVariant> m_values;
    ScopedOverride<Preferences::Override> m_override{ this };
};

} // namespace platform
