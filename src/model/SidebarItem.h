#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUrl>

/// One entry of the sidebar or the favorites menu; identified by `id`,
/// compared over every field.
struct SidebarItem
{
    /// The path of `url`.
    QString id;
    /// The name shown.
    QString title;
    /// A symbol name for the icon.
    QString symbol;
    /// A folder, or the Recents location.
    QUrl url;

    bool operator==(const SidebarItem &) const = default;
};

inline size_t qHash(const SidebarItem &item, size_t seed = 0)
{
    return qHashMulti(seed, item.id, item.title, item.symbol, item.url);
}
