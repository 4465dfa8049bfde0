/*
 * Maps each sort key to a fixed raw text and back. Reading searches allCases(), so a case left out
 * there could be written but never read again.
 */
#include "SortKey.h"

#include "RawValue.h"

QString SortKey::rawValue() const
{
    switch (m_value) {
    case name:
        return QStringLiteral("name");
    case dateModified:
        return QStringLiteral("dateModified");
    case dateAdded:
        return QStringLiteral("dateAdded");
    case size:
        return QStringLiteral("size");
    case kind:
        return QStringLiteral("kind");
    }
    return {};
}

std::optional<SortKey> SortKey::fromRawValue(const QString &raw)
{
    return caseWithRawValue<SortKey>(raw);
}

QList<SortKey> SortKey::allCases()
{
    return { name, dateModified, dateAdded, size, kind };
}
