#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

/// The "key file" of the freedesktop specifications, as desktop entries and
/// mimeapps.list use it: groups headed by "[Name]" lines, holding "Key=Value"
/// lines, with "#" comments. Spaces around "=" are ignored; values escape a
/// space, a line break, a tab, a carriage return and a backslash as "\s",
/// "\n", "\t", "\r" and "\\"; lists separate their elements with ";" ("\;"
/// inside an element). Localized values carry the locale in brackets after
/// the key ("Name[de_DE]").
///
/// Parsing never fails: lines that are none of the above are skipped, as the
/// specification's readers do, and bytes that are not UTF-8 become
/// replacement characters.
class KeyFile
{
public:
    static KeyFile parse(const QByteArray &data);

    bool hasGroup(const QString &group) const;
    /// The value of the key in the group, escapes resolved; a repeated key
    /// gives its last value.
    std::optional<QString> value(const QString &group, const QString &key) const;
    /// The value of the key for the locale (a messages locale of the form
    /// lang_COUNTRY.ENCODING@MODIFIER, any part but lang optional): the first
    /// of Key[lang_COUNTRY@MODIFIER], Key[lang_COUNTRY], Key[lang@MODIFIER],
    /// Key[lang] and Key that is present.
    std::optional<QString> localizedValue(const QString &group, const QString &key,
                                          const QString &locale) const;
    /// A list value, its elements unescaped; empty elements are dropped.
    QStringList list(const QString &group, const QString &key) const;

private:
    std::optional<QString> rawValue(const QString &group, const QString &key) const;

    QHash<QString, QHash<QString, QString>> m_groups;
};

} // namespace platform
