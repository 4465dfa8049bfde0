#pragma once

#include "core/ScopedOverride.h"
#include "desktop/StatusItem.h"

#include <QList>
#include <QPointer>
#include <QStringList>

#include <functional>

namespace platform {

/// Test double of the tray icon: a test clicks it, drags over it and places
/// it, and reads the menus it was asked to show.
class FakeStatusItem final : public StatusItem
{
public:
    /// Runs while a menu is "open"; a test chooses an item here.
    using MenuHandler = std::function<void(QMenu &menu)>;

    QRect geometry() const override { return m_geometry; }
    /// The tray placing the icon (or moving it).
    void setGeometry(const QRect &geometry)
    {
        m_geometry = geometry;
        Q_EMIT geometryChanged();
    }
    bool reportsDrags() const override { return m_reportsDrags; }
    void setReportsDrags(bool reports) { m_reportsDrags = reports; }

    void click(Button button) { Q_EMIT clicked(button); }
    void enterDrag(const QMimeData &data) { Q_EMIT dragEntered(data); }

    void setMenuHandler(MenuHandler handler) { m_menuHandler = std::move(handler); }
    /// The titles of each menu shown, separators as "-".
    const QList<QStringList> &shownMenus() const { return m_shownMenus; }
    void popUpMenu(QMenu &menu) override;

private:
    QRect m_geometry;
    bool m_reportsDrags{ true };
    MenuHandler m_menuHandler;
    QList<QStringList> m_shownMenus;
};

/// While it lives, StatusItem::create() makes fakes, which it keeps track of.
class FakeStatusBar final : public StatusItem::Override
{
public:
    std::unique_ptr<StatusItem> make() override;
    /// The items made so far that still exist, in order.
    QList<FakeStatusItem *> items() const;

private:
    QList<QPointer<FakeStatusItem>> m_items;
    ScopedOverride<StatusItem::Override> m_override{ this };
};

} // namespace platform
