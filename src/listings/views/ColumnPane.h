#pragma once

#include "DirectoryWatcher.h"
#include "FileEntry.h"
#include "SortKey.h"
#include "core/MainQueue.h"
#include "dragdrop/TargetingFlag.h"
#include "views/Evaluation.h"
#include "views/FolderListing.h"
#include "views/RowContent.h"
#include "views/VirtualItemView.h"

#include <QSet>

#include <functional>
#include <optional>

class FileDropModifier;
class ItemCell;

/// One column of the column view: the items of one folder, listed with its
/// own watcher so that it follows changes of its folder whatever the rest
/// of the browser watches. It holds no selection of its own; the column view
/// hands it what it shows and what it may do as plain values and callbacks.
/// A drag resting on a column left of the deepest for a second asks the
/// column view to close the columns to its right.
class ColumnPane : public VirtualItemView
{
    Q_OBJECT

public:
    static constexpr platform::Duration kColumnSpringDelay{ 1000 };

    struct Fields
    {
        QUrl root;
        QString filter;
        /// The item selected in this column.
        std::optional<QUrl> selected;
        /// The browser's highlighted set.
        QSet<QUrl> multiSelection;
        SortKey sortKey{ SortKey::name };
        bool sortAscending{ true };
        /// A click: the row, the click's modifier flags, and the pane's rows
        /// in the order shown (made only when asked for).
        std::function<void(const QUrl &, quint64, const std::function<QList<QUrl>()> &)> onSelect;
        /// A double click, or a folder row opened by spring-loading.
        std::function<void(const QUrl &)> onOpen;
        std::function<void()> onClearSelection;
        bool isDeepest{ true };
        std::function<void()> onColumnSpringLoad;
    };

    explicit ColumnPane(QWidget *parent = nullptr);
    ~ColumnPane() override;

    /// Takes the column view's values and shows them at once.
    void setFields(Fields fields);
    const Fields &fields() const { return m_fields; }

    /// The rows exactly as the pane shows them, listed only when its folder,
    /// filter, order or watcher's counter changed.
    const QList<FileEntry> &entries();

    DirectoryWatcher &watcher() { return m_watcher; }
    TargetingFlag &paneTargeted() { return m_paneTargeted; }
    FileDropModifier *dropTarget() const { return m_dropTarget; }
    bool isColumnSpringPending() const;
    int evaluationCount() const { return m_evaluation.count(); }

    static const RowContent::Style &rowStyle();
    static int rowHeight();
    ItemCell *itemCell(int index) const;
    RowContent *rowContent(int index) const;

    /// The pane's rule for "New Folder with Selection": the highlighted
    /// items that lie directly in the root.
    static QList<QUrl> siblings(const QSet<QUrl> &multiSelection, const QUrl &root);

Q_SIGNALS:
    /// The pane shows a new listing of its folder.
    void listed();

protected:
    Geometry geometryForWidth(int width) const override;
    QWidget *makeCell() override;
    void bindCell(QWidget *cell, int index) override;
    void unbindCell(QWidget *cell) override;
    void emptyAreaClicked() override;
    void emptyAreaMenuRequested(QPoint globalPos) override;
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void targetingChanged(bool targeted);
    QList<QUrl> shownOrder();

    Fields m_fields;
    DirectoryWatcher m_watcher;
    FolderListing m_listing;
    QList<FileEntry> m_entries;
    quint64 m_generation{ 0 };
    TargetingFlag m_paneTargeted;
    bool m_lastTargeted{ false };
    platform::WorkItemRef m_columnSpringWork;
    FileDropModifier *m_dropTarget{ nullptr };
    Evaluation m_evaluation;
};
