#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace platform {

/// Typed settings of the application's own domain: Booleans, numbers, texts,
/// data, arrays and dictionaries of these. The standard instance keeps them in
/// one JSON document under $XDG_CONFIG_HOME/quaddle/ and writes the whole
/// document atomically on every change, so a killed process loses nothing. An
/// instance without a file path keeps its values in memory only.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    /// Posted on the default notification center after every change.
    static const QString didChangeNotification;

    explicit UserDefaults(const QString &filePath = {}, QObject *parent = nullptr);

    static UserDefaults &standard();
    /// $XDG_CONFIG_HOME/quaddle/defaults.json, resolved now.
    static QString standardFilePath();

    /// Points this instance at another file (or memory, for an empty path)
    /// and reads it. Tests use it to give every case a fresh domain.
    void reopen(const QString &filePath);

    QString filePath() const { return m_filePath; }
    /// Where an unreadable file was moved aside, when that happened.
    QString quarantinedPath() const { return m_quarantinedPath; }

    bool contains(const QString &key) const;
    QVariant object(const QString &key) const;

    bool boolForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    std::optional<QString> stringForKey(const QString &key) const;
    std::optional<QByteArray> dataForKey(const QString &key) const;
    std::optional<QVariantList> arrayForKey(const QString &key) const;
    /// The array under the key when every element is a text.
    std::optional<QStringList> stringArrayForKey(const QString &key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString &key) const;

    /// Stores a value; an invalid QVariant removes the key. Values that are
    /// not of the supported types are refused. An error when the value is
    /// refused, or when it could not be written to the file (it is then kept
    /// in memory for this run only).
    Status set(const QString &key, const QVariant &value);
    Status setBool(const QString &key, bool value) { return set(key, value); }
    Status setDouble(const QString &key, double value) { return set(key, value); }
    Status remove(const QString &key);

    /// Whether a value can be stored: Boolean, number, text, data, or an
    /// array or dictionary of such values.
    static bool isStorable(const QVariant &value);

private:
    void load();
    Status save();
    Status changed();

    QString m_filePath;
    QString m_quarantinedPath;
    QVariantMap m_values;
};

} // namespace platform
