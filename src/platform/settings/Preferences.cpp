#include "settings/Preferences.h"

#include "core/ScopedOverride.h"
#include "formats/PropertyList.h"

#include <QDir>
#include <QFile>

namespace platform {

QString Preferences::domainFilePath(const QString &domain)
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + domain
           + QStringLiteral(".plist");
}

Result<std::optional<QVariant>> Preferences::appValue(const QString &key, const QString &domain)
{
    if (const auto *stand = OverrideSlot<Override>::current())
        return stand->appValue(key, domain);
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

} // namespace platform
