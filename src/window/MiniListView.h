#pragma once

#include "FileEntry.h"
#include "views/VirtualItemView.h"

#include <QList>
#include <QPointer>

class BrowserState;
class FileDropModifier;
class MiniRow;
class QLabel;

/// The mini browser's list: one MiniRow per item, made only for the rows
/// in view, or "Empty folder" when there are none. A click on a folder
/// opens it, a click on a file selects it alone, a double click opens the
/// item; the list never scrolls by itself to follow the selection. The
/// whole list is a drop target for the current location.
class MiniListView : public VirtualItemView
{
    Q_OBJECT

public:
    static constexpr int kEmptyTextSize = 11;
    static constexpr int kEmptyTopInset = 24;

    explicit MiniListView(BrowserState &state, QWidget *parent = nullptr);

    const QList<FileEntry> &entries() const { return m_entries; }
    /// Shows the items; with `newListing` false only the selection can have
    /// changed, and the rows in view are brought up to date with it.
    void setEntries(const QList<FileEntry> &entries, bool newListing);
    void setDropDestination(const QUrl &folder);

    MiniRow *row(int index) const;
    QLabel *emptyLabel() const { return m_empty; }
    FileDropModifier *dropTarget() const { return m_dropTarget; }

protected:
    Geometry geometryForWidth(int width) const override;
    QWidget *makeCell() override;
    void bindCell(QWidget *cell, int index) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeEmptyLabel();

    QPointer<BrowserState> m_state;
    QList<FileEntry> m_entries;
    QLabel *m_empty{ nullptr };
    FileDropModifier *m_dropTarget{ nullptr };
};
