#pragma once

#include "SidebarItem.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;
class SpringLoadModifier;

/// One row of the sidebar: the item's symbol and title on a rounded
/// rectangle that is filled with the accent colour while the row is the
/// browser's current location. A click anywhere on it opens the location,
/// a drag resting on it opens it too (spring loading), and a volume row
/// ends in an eject button.
class SidebarRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kInset = 8;
    static constexpr int kSpacing = 6;
    static constexpr int kIconWidth = 16;
    static constexpr int kTitleSize = 13;
    static constexpr qreal kCornerRadius = 6;
    static constexpr int kEjectInset = 4;
    static constexpr int kEjectSymbolSize = 10;

    /// With an eject action the row carries the eject button.
    SidebarRow(const SidebarItem &item, std::function<void()> onOpen,
               std::function<void()> onEject = {}, QWidget *parent = nullptr);

    const SidebarItem &item() const { return m_item; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    /// The items of the row's context menu, made afresh each time; none
    /// means no menu.
    void setMenuItems(std::function<QList<QAction *>(QObject *parent)> items);
    /// The context menu while it is open.
    QMenu *menu() const { return m_menu; }

    QToolButton *ejectButton() const { return m_eject; }
    SpringLoadModifier *springLoading() const { return m_springLoading; }
    QString title() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateColours();

    SidebarItem m_item;
    std::function<void()> m_onOpen;
    bool m_current{ false };
    bool m_pressed{ false };
    QLabel *m_icon{ nullptr };
    QLabel *m_title{ nullptr };
    QToolButton *m_eject{ nullptr };
    SpringLoadModifier *m_springLoading{ nullptr };
    std::function<QList<QAction *>(QObject *)> m_menuItems;
    QPointer<QMenu> m_menu;
};
