#pragma once

#include "core/MainQueue.h"
#include "core/Result.h"
#include "settings/DefaultsFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace platform {

/// Typed settings of the application's own domain: Booleans, numbers, texts,
/// data, arrays and dictionaries of these. The standard instance keeps them
/// under $XDG_CONFIG_HOME/quaddle/ in one JSON document and a journal of the
/// changes since (see DefaultsFile). Every change is readable at once and is
/// in the journal when the set returns, so a process killed at any moment
/// leaves whole files with its last values; a set appends one line and never
/// waits on the disk. The journal is folded into the document on a worker, a
/// while after a run of changes, and only that fold waits for the disk, which
/// only a power loss needs. An instance without a file path keeps its values
/// in memory only.
///
/// A file that cannot be read (no permission, not a regular file) is left as
/// it is and never replaced: the run keeps its changes in memory, and each of
/// them reports that. A document that was read and does not parse is moved
/// aside, and the run starts from empty defaults.
class UserDefaults : public QObject
{
    Q_OBJECT

public:
    /// Posted on the default notification center after every change.
    static const QString didChangeNotification;

    explicit UserDefaults(const QString &filePath = {}, QObject *parent = nullptr);
    ~UserDefaults() override;

    static UserDefaults &standard();
    /// $XDG_CONFIG_HOME/quaddle/defaults.json, resolved now.
    static QString standardFilePath();

    /// Points this instance at another file (or memory, for an empty path)
    /// and reads it. Tests use it to give every case a fresh domain.
    void reopen(const QString &filePath);

    /// How long after a change the journal is folded into the document and
    /// that is flushed to the disk; the changes in between share the fold.
    static constexpr Duration syncDelay{ 1000 };

    QString filePath() const { return m_file.path(); }
    /// Where a damaged file was moved aside, when that happened.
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
    /// not of the supported types, and numbers that are not finite, are
    /// refused, and the key keeps what it held. An error when the value is
    /// refused, or when it could not be written to the file (it is then kept
    /// in memory for this run only).
    Status set(const QString &key, const QVariant &value);
    Status setBool(const QString &key, bool value) { return set(key, value); }
    Status setDouble(const QString &key, double value) { return set(key, value); }
    Status remove(const QString &key);

    /// Folds the journal into the document now and waits until the disk
    /// holds it. Nothing needs this for safety against a kill; it is for
    /// moments that must survive a power loss.
    Status synchronize();

    /// Whether a value can be stored: Boolean, finite number, text, data, or
    /// an array or dictionary of such values.
    static bool isStorable(const QVariant &value);

private:
    void load();
    void loadDocument(const QByteArray &bytes);
    Status unreadableFailure() const;
    /// Journals the key's new value, or its removal.
    Status save(const QString &key);
    Status changed(const QString &key);
    void scheduleFold();
    void startFold();

    DefaultsFile m_file;
    QString m_quarantinedPath;
    /// Why the file could not be read; while set, it is never written.
    QString m_unreadable;
    QVariantMap m_values;
    /// The values as the document holds them, kept along so that a change
    /// converts only its own value.
    QJsonObject m_document;
    bool m_foldScheduled{ false };
    bool m_folding{ false };
    bool m_changedDuringFold{ false };
    /// Counts reopen(), so that a fold due for an earlier file is dropped.
    quint64 m_generation{ 0 };
};

} // namespace platform
