#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QAction;

/// Makes new folders in two steps: a request proposes a free name and raises
/// the name prompt (the prompt is shown exactly while promptingIn() is set);
/// commit() then creates the folder under the typed name, moves the items of
/// a "New Folder with Selection" request into it, announces the changed
/// folders and selects the new folder on the next turn of the main queue.
class NewFolderCoordinator : public QObject
{
    Q_OBJECT

public:
    static NewFolderCoordinator &shared();

    /// The folder in which a new folder is being asked for.
    const std::optional<QUrl> &promptingIn() const { return m_promptingIn; }
    void setPromptingIn(const std::optional<QUrl> &folder);
    /// The name offered in the prompt.
    const QString &proposedName() const { return m_proposedName; }
    void setProposedName(const QString &name);
    /// The items to move into the new folder; empty for a plain New Folder.
    const QList<QUrl> &pendingMove() const { return m_pendingMove; }
    /// The prompt's cancel empties it before it clears promptingIn.
    void setPendingMove(const QList<QUrl> &items) { m_pendingMove = items; }

    /// Asks for a plain new folder in the folder. A request while the prompt
    /// is shown replaces the earlier one.
    void prompt(const QUrl &folder);
    /// Asks for a new folder in the folder that takes the items.
    void promptWithSelection(const QUrl &folder, const QList<QUrl> &items);

    /// Creates the folder under the typed name (trimmed of blanks and line
    /// breaks at both ends) and returns its URL, with a trailing slash. An
    /// all-blank name cancels; a failed creation beeps and shows an alert.
    /// Either way the prompt closes.
    std::optional<QUrl> commit(const QString &typedName);

    /// "New Folder", or "New Folder in " and the suffix; choosing it asks for
    /// a new folder in the folder. The action owns its target.
    static QAction *menuItem(const QUrl &folder, const std::optional<QString> &titleSuffix = {},
                             QObject *parent = nullptr);
    /// "New Folder with Selection (n Items)"; choosing it asks for a new
    /// folder in the folder that takes the items.
    static QAction *selectionMenuItem(const QUrl &folder, const QList<QUrl> &items,
                                      QObject *parent = nullptr);

Q_SIGNALS:
    void promptingInChanged(const std::optional<QUrl> &folder);
    void proposedNameChanged(const QString &name);

private:
    NewFolderCoordinator() = default;

    /// The first of base, "base 2", "base 3", ... that nothing in the folder
    /// is named.
    static QString uniqueName(const QUrl &folder, const QString &base);
    void returnToIdle();

    std::optional<QUrl> m_promptingIn;
    QString m_proposedName;
    QList<QUrl> m_pendingMove;
};
