#pragma once

#include "core/Result.h"

#include <QHash>
#include <QPair>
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
    /// The value of a key of a domain, for the current user and any host.
    /// Absent when there is no file or it has no such key; an error when the
    /// file cannot be read or is not a property list whose top is a
    /// dictionary.
    static Result<std::optional<QVariant>> appValue(const QString &key, const QString &domain);

    /// Where the domain's file is looked for, resolved now.
    static QString domainFilePath(const QString &domain);
};

/// Test double: while it lives, appValue() answers from its values only.
class FakePreferences
{
public:
    FakePreferences();
    ~FakePreferences();
    FakePreferences(const FakePreferences &) = delete;
    FakePreferences &operator=(const FakePreferences &) = delete;

    void setValue(const QString &key, const QString &domain, const QVariant &value);
    void removeValue(const QString &key, const QString &domain);
    std::optional<QVariant> value(const QString &key, const QString &domain) const;

private:
    QHash<QPair<QString, QString>, QVariant> m_values;
    FakePreferences *m_previous{ nullptr };
};

} // namespace platform
