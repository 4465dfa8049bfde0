/*
 * Records the menus shown and tracks the items handed out.
 */
#include "testing/FakeStatusItem.h"

#include <QAction>
#include <QMenu>

namespace platform {

void FakeStatusItem::popUpMenu(QMenu &menu)
{
    QStringList titles;
    for (const QAction *action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    // Recorded before the handler runs, so the titles are those the menu opened with.
    m_shownMenus.append(titles);
    if (m_menuHandler)
        m_menuHandler(menu);
}

std::unique_ptr<StatusItem> FakeStatusBar::make()
{
    auto item = std::make_unique<FakeStatusItem>();
    // The caller owns the item; the QPointer kept here turns null once it is destroyed, and
    // items() then skips it.
    m_items.append(item.get());
    return item;
}

QList<FakeStatusItem *> FakeStatusBar::items() const
{
    QList<FakeStatusItem *> alive;
    for (const auto &item : m_items) {
        if (item)
            alive.append(item);
    }
    return alive;
}

} // namespace platform
