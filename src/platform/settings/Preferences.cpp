#include "settings/Preferences.h"

#include "formats/PropertyList.h"

#include <QDir>
#include <QFile>

namespace platform {

namespace {
FakePreferences *g_fake = nullptr;
}

QString Preferences::domainFilePath(const QString &domain)
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + domain
           + QStringLiteral(".plist");
}

std::optional<QVariant> Preferences::appValue(const QString &key, const QString &domain)
{
    if (g_fake)
        return g_fake->value(key, domain);
    QFile file(domainFilePath(domain));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto values = PropertyList::read(file.readAll());
    if (!values || values->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = values->toMap();
    const auto found = map.find(key);
    if (found == map.end())
        return std::nullopt;
    return *found;
}

FakePreferences::FakePreferences()
    : m_previous(g_fake)
{
    g_fake = this;
}

FakePreferences::~FakePreferences()
{
    g_fake = m_previous;
}

void FakePreferences::setValue(const QString &key, const QString &domain, const QVariant &value)
{
    m_values.insert({ domain, key }, value);
}

void FakePreferences::removeValue(const QString &key, const QString &domain)
{
    m_values.remove({ domain, key });
}

std::optional<QVariant> FakePreferences::value(const QString &key, const QString &domain) const
{
    const auto found = m_values.find({ domain, key });
    if (found == m_values.end())
        return std::nullopt;
    return *found;
}

} // namespace platform
