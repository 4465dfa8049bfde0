#pragma once

#include "core/Result.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace platform {

/// Read access to other applications' preferences domains, which live as
/// property lists (binary or XML) in ~/Library/Preferences/<domain>.plist
/// under the user's HOME. Nothing here ever writes them.
class Preferences
{
public:
    /// What answers in place of the files while one is installed with
    /// ScopedOverride<Preferences::Override>.
    class Override
    {
    public:
        virtual ~Override() = default;
        virtual std::optional<QVariant> appValue(const QString &key,
                                                 const QString &domain) const = 0;
    };

    /// The value of a key of a domain, for the current user and any host.
    /// Absent when there is no file or it has no such key; an error when the
    /// file cannot be read or is not a property list whose top is a
    /// dictionary.
    static Result<std::optional<QVariant>> appValue(const QString &key, const QString &domain);

    /// Where the domain's file is looked for, resolved now.
    static QString domainFilePath(const QString &domain);
};

} // namespace platform
