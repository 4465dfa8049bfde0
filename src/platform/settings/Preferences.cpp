/*
 * Each call to appValue() asks an installed override first and otherwise finds, reads and parses
 * the domain's file afresh, since nothing is cached between calls. A missing file and a missing
 * key both come back as a successful empty optional, while an unreadable or malformed file is a
 * failure that names the path.
 */
#include "settings/Preferences.h"

#include "core/ScopedOverride.h"
#include "files/RegularFile.h"
#include "formats/PropertyList.h"

#include <QDir>

namespace platform {

QString Preferences::domainFilePath(const QString &domain)
{
    return QDir::homePath() + QStringLiteral("/Library/Preferences/") + domain
           + QStringLiteral(".plist");
}

Result<std::optional<QVariant>> Preferences::appValue(const QString &key, const QString &domain)
{
    // The override answers alone: even when it has no value for the key, the file is not
    // consulted.
    if (const auto *stand = OverrideSlot<Override>::current())
        return stand->appValue(key, domain);
    const QString path = domainFilePath(domain);
    // Only a regular file is opened: a named pipe planted there would
    // otherwise hold the caller until someone writes to it.
    const auto data = RegularFile::read(path);
    if (!data)
        return fail(QStringLiteral("%1: %2").arg(path, data.error()));
    if (!data->has_value())
        return std::optional<QVariant>();
    const auto values = PropertyList::read(**data);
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
