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

Result<std::optional<QVariant>> Preferences::appValue(const QString &key, const QString &domain)
{
    if (g_fake)
        return g_fake->value(key, domain);
    const QString path = domainFilePath(domain);
    QFile file(path);
    if (!file.exists())
        return std::optional<QVariant>();
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const auto values = PropertyList::read(file.readAll());
    if (!values)
        return fail(QStringLiteral("%1: %2").arg(path, values.error()));
    if (values->typeId() != QMetaType::QVariantMap)
        return fail(
                QStringLiteral("%1: the top of the property list is not a dictionary").arg(path));
    const QVariantMap map = values->toMap();
    const auto found = map.find(key);
    if (found == map.end())
        return std::optional<QVariant>();
    return std::optional<QVariant>(*found);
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
