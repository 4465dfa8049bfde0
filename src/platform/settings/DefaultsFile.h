#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

namespace platform {

/// The files under the user defaults: a document, and a journal of the
/// changes made since it was written.
///
/// A change is one line appended to the journal. That is all a change waits
/// for, and once it returns the change survives the process being killed at
/// any moment: the kernel holds what was written. (A line cut short by a kill
/// is no change and is passed over.) Now and then the journal is folded into
/// the document off the main thread: the document is written to a temporary
/// file beside it, flushed to the disk and renamed over the old one, so the
/// document's name always holds a whole document, and only then is the folded
/// journal removed. Reading takes the document and then every journal line
/// in order; replaying lines the document already holds changes nothing,
/// since each line sets or removes one key.
///
/// Only regular files are read or written, and nothing waits on a pipe.
class DefaultsFile
{
public:
    /// What the files hold: the document, when there is one, and the
    /// journal lines after it, oldest first.
    struct Contents
    {
        std::optional<QByteArray> document;
        QList<QByteArray> changes;
    };

    explicit DefaultsFile(const QString &path = {});
    ~DefaultsFile();
    DefaultsFile(const DefaultsFile &) = delete;
    DefaultsFile &operator=(const DefaultsFile &) = delete;

    /// Closes what this object has open and points it at another path.
    void setPath(const QString &path);

    QString path() const { return m_path; }
    QString journalPath() const;

    /// The document and the journal; an error when any of them exists and
    /// cannot be read. Also clears away the temporary files of writers that
    /// were killed.
    Result<Contents> read();

    /// Appends one change, a line without line breaks, to the journal,
    /// creating it (and its folder) when needed.
    Status append(const QByteArray &line);

    /// Renames the document to its name plus the suffix; the new path.
    Result<QString> moveDocumentAside(const QString &suffix);

    /// What a fold needs, taken on the main thread when the fold begins:
    /// from then on, changes go to a fresh journal.
    struct Fold
    {
        QString path;
        int mode{ -1 };
        /// Folds are numbered as they begin; one that finds a later fold's
        /// document in place leaves it there.
        quint64 number{ 0 };
        std::shared_ptr<std::atomic<quint64>> lastWritten;
    };
    Fold beginFold();

    /// Writes the document, which must hold every change made up to
    /// beginFold(), in place of the old one, flushes it to the disk, and
    /// removes the journal it folds. Waits on the disk; any thread.
    static Status fold(const Fold &fold, const QByteArray &document);

private:
    void closeJournal();

    QString m_path;
    /// The document's permission bits as read; -1 when there was none.
    int m_mode{ -1 };
    int m_journal{ -1 };
    quint64 m_folds{ 0 };
    std::shared_ptr<std::atomic<quint64>> m_lastWritten{ std::make_shared<std::atomic<quint64>>(
            0) };
};

} // namespace platform
