#pragma once

#include "BrowserState.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>

class FixedSizeButton;
class QAction;

/// The toolbar's sort button: a fixed 40-point square-bezel button with the
/// sort symbol that pops up a menu of the sort keys, the current one marked
/// with the direction. Choosing the current key flips the direction;
/// choosing another takes that key and keeps the direction. It holds the
/// browser state weakly.
class SortMenuButton : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal kWidth = 40;
    /// The menu opens this far below the button.
    static constexpr int kMenuGap = 2;

    SortMenuButton(BrowserState *state, qreal height, QWidget *parent = nullptr);

    FixedSizeButton *button() const { return m_button; }
    void update(BrowserState *state);

    /// The menu shown last, while it is open.
    QMenu *menu() const { return m_menu; }
    /// The menu item titles in order.
    static QString title(SortKey key);

    QSize sizeHint() const override;

public Q_SLOTS:
    /// The button's action: builds a new menu and pops it up under the button.
    void showMenu();
    /// The action of every menu item: its data is the sort key's raw text.
    void pick(QAction *item);

private:
    FixedSizeButton *m_button{ nullptr };
    QPointer<BrowserState> m_state;
    QPointer<QMenu> m_menu;
    qreal m_height{ 0 };
};
