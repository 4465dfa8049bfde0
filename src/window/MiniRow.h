#pragma once

#include "FileEntry.h"
#include "views/RowContent.h"

#include <QWidget>

#include <functional>

class DragHostView;
class InfoButton;

/// One row of the mini browser: the item's icon, name and, for a folder, a
/// chevron, inside the drag host that takes the row's clicks and drags
/// (the item alone, no extra menu items), then the item's info button. The
/// row is drawn in the accent colour while selected and faintly in it
/// while the pointer is over it.
class MiniRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kIconSize = 16;
    static constexpr int kSpacing = 6;
    static constexpr int kNameSize = 12;
    static constexpr int kChevronSize = 9;
    static constexpr int kLeadingInset = 10;
    static constexpr int kVerticalInset = 4;
    static constexpr int kInfoLeadingInset = 6;
    static constexpr int kInfoTrailingInset = 10;
    static constexpr qreal kHoverOpacity = 0.12;

    explicit MiniRow(QWidget *parent = nullptr);

    static const RowContent::Style &style();
    static int rowHeight();

    /// Shows the entry; the actions are the row's single and double click.
    void setEntry(const FileEntry &entry, bool isSelected, std::function<void()> onClick,
                  std::function<void()> onDoubleClick);
    void setSelected(bool selected);

    const FileEntry &entry() const { return m_entry; }
    bool isSelected() const { return m_selected; }
    bool isHovering() const { return m_hovering; }
    /// The accent colour while selected, the accent at 0.12 while hovered,
    /// clear otherwise.
    QColor rowBackground() const;

    DragHostView *host() const { return m_host; }
    RowContent *look() const { return m_look; }
    InfoButton *infoButton() const { return m_info; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    FileEntry m_entry;
    bool m_selected{ false };
    bool m_hovering{ false };
    DragHostView *m_host{ nullptr };
    RowContent *m_look{ nullptr };
    InfoButton *m_info{ nullptr };
};
