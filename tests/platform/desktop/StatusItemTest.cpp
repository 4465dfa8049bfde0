/*
 * Exercises the tray item in two settings, a platform without a tray and a fake status bar that
 * supplies a geometry, and then the watch that reports drags over the icon. The drag events are
 * built by hand and sent straight to a plain widget, so no real drag session is needed.
 */
#include "desktop/StatusItem.h"
#include "desktop/TrayIconDragWatch.h"
#include "testing/FakeStatusItem.h"

#include <QApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

using platform::StatusItem;
using platform::TrayIconDragWatch;

namespace {

TEST(StatusItem, WithoutATrayTheItemKeepsItsStateAndHangsHostsFromTheCursor)
{
    const auto item = StatusItem::create();
    item->setImage(QIcon::fromTheme(QStringLiteral("folder")));
    item->setToolTip(QStringLiteral("Quaddle"));
    item->setVisible(true);
    EXPECT_TRUE(item->isVisible());
    EXPECT_EQ(item->toolTip(), QStringLiteral("Quaddle"));
    EXPECT_FALSE(item->reportsDrags());
    EXPECT_TRUE(item->geometry().isNull());
    // With a null geometry the anchor is a single pixel at the cursor. The position is read again
    // here, so the pointer must stay still between the two readings.
    EXPECT_EQ(item->anchorRect(), QRect(QCursor::pos(), QSize(1, 1)));
    // No tray icon window was made on a platform without a tray.
    for (const QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_NE(widget->objectName(), QStringLiteral("QSystemTrayIconSys"));
}

TEST(StatusItem, HostsHangFromTheIconsRectangleWhenTheTrayTellsIt)
{
    // The bar must exist before create(), because the item is expected to turn up in its list. The
    // size is asserted first, as front() on an empty list would be undefined.
    platform::FakeStatusBar bar;
    const auto item = StatusItem::create();
    ASSERT_EQ(bar.items().size(), 1);
    bar.items().front()->setGeometry(QRect(900, 0, 24, 24));
    EXPECT_EQ(item->anchorRect(), QRect(900, 0, 24, 24));
}

struct DragCase
{
    const char *name;
    QStringList formats;
};

TEST(TrayIconDragWatch, ReportsEveryDragEnteringTheIconAndTakesNone)
{
    QWidget icon;
    int reports = 0;
    QStringList seen;
    TrayIconDragWatch watch(&icon, [&](const QMimeData &data) {
        ++reports;
        seen = data.formats();
    });
    EXPECT_TRUE(icon.acceptDrops());

    const DragCase cases[]{
        { "files", { QStringLiteral("text/uri-list") } },
        { "an image", { QStringLiteral("image/png") } },
        { "plain text", { QStringLiteral("text/plain") } },
    };
    for (const DragCase &test : cases) {
        QMimeData data;
        for (const QString &format : test.formats)
            data.setData(format, "x");
        QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        // Accepting first gives the event a drop action and the accepted flag, so the checks below
        // pass only if the watch itself takes both back.
        enter.acceptProposedAction();
        QApplication::sendEvent(&icon, &enter);
        EXPECT_FALSE(enter.isAccepted()) << test.name;
        EXPECT_EQ(enter.dropAction(), Qt::IgnoreAction) << test.name;
        EXPECT_EQ(seen, test.formats) << test.name;

        QDropEvent drop(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&icon, &drop);
        EXPECT_FALSE(drop.isAccepted()) << test.name;
    }
    // Three cases, each with one enter and one drop, give 3: a drop adds no report of its own.
    EXPECT_EQ(reports, 3);
}

} // namespace
