/*
 * Maps view modes to their raw text and back, and lists them in the order the enum declares them.
 */
#include "ViewMode.h"

#include "RawValue.h"

QString ViewMode::rawValue() const
{
    switch (m_value) {
    case icons:
        return QStringLiteral("icons");
    case list:
        return QStringLiteral("list");
    case columns:
        return QStringLiteral("columns");
    }
    // Reached only by a value outside the enum.
    return {};
}

std::optional<ViewMode> ViewMode::fromRawValue(const QString &raw)
{
    return caseWithRawValue<ViewMode>(raw);
}

QList<ViewMode> ViewMode::allCases()
{
    return { icons, list, columns };
}
