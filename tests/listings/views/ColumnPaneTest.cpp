/*
 * Tests one column pane by itself over a temporary folder, with callbacks that append a line of
 * text to a list instead of changing any columns. Input goes in as mouse, menu and drag events;
 * the checks read the recorded lines, the drawn rows, the fake drag session or the shared New
 * Folder coordinator. The pane takes its folder, selection and callbacks together in one Fields
 * value, so showing another state means passing them all again.
 */
#include "views/ColumnPane.h"
#include "ListingFixture.h"
#include "NewFolderCoordinator.h"
#include "dragdrop/FileDropModifier.h"
#include "testing/FakeDragSession.h"

#include <QMimeData>

using namespace std::chrono_literals;

namespace {

/// One pane on its own, over a folder with a subfolder and two files, with
/// the column view's callbacks recorded.
class ColumnPaneTest : public ListingFixture
{
protected:
    void SetUp() override
    {
        make({ "Sub/", "one.txt", "two.txt", "other/elsewhere.txt" });
        // The leading dot keeps the folder out of the listing, so the pane shows three items while
        // elsewhere.txt still serves as an item of another folder.
        QDir(m_dir.path()).rename("other", ".other");
        m_pane = host(new ColumnPane);
        show(m_dir.url());
    }

    // An omitted selection or highlighted set is passed on as empty, not kept from the call
    // before.
    void show(const QUrl &root, std::optional<QUrl> selected = {}, QSet<QUrl> highlighted = {})
    {
        ColumnPane::Fields fields;
        fields.root = root;
        fields.selected = selected;
        fields.multiSelection = highlighted;
        fields.onSelect = [this](const QUrl &url, quint64 flags,
                                 const std::function<QList<QUrl>()> &shown) {
            events << QStringLiteral("select %1 %2 %3")
                              .arg(url.fileName(), QString::number(flags, 16))
                              .arg(shown().size());
        };
        fields.onOpen = [this](const QUrl &url) { events << "open " + url.toString(); };
        fields.onClearSelection = [this] { events << QStringLiteral("clear"); };
        fields.isDeepest = false;
        fields.onColumnSpringLoad = [this] { events << QStringLiteral("spring"); };
        m_pane->setFields(fields);
        m_clock.runPending();
    }

    // Reads the current listing, folder first: 0 is Sub, 1 one.txt, 2 two.txt. The index must be
    // in range, so an empty column has no valid one.
    QUrl at(int index) { return m_pane->entries().at(index).url; }

    ColumnPane *m_pane{ nullptr };
    QStringList events;
};

TEST_F(ColumnPaneTest, ReportsClicksAndDoubleClicksToTheColumnView)
{
    ASSERT_EQ(m_pane->itemCount(), 3);
    click(m_pane->itemCell(1), Qt::ShiftModifier);
    EXPECT_EQ(events, QStringList{ "select one.txt 20000 3" });
    events.clear();
    doubleClick(m_pane->itemCell(0));
    // QUrl::fileName is empty for a folder URL ending in a slash, hence the two spaces. The double
    // click selects once, on its first click, and then opens.
    EXPECT_EQ(events, (QStringList{ "select  0 3", "open " + url("Sub").toString() }));
}

TEST_F(ColumnPaneTest, DrawsTheColumnsSelectionAndTheHighlightedSetSelected)
{
    // The two sources are disjoint: row 1 is selected through the column's item alone, row 2
    // through the highlighted set alone.
    show(m_dir.url(), at(1), { at(2) });
    EXPECT_FALSE(m_pane->rowContent(0)->isSelected());
    EXPECT_TRUE(m_pane->rowContent(1)->isSelected()) << "the column's item, not highlighted";
    EXPECT_TRUE(m_pane->rowContent(2)->isSelected()) << "highlighted, not the column's item";
    EXPECT_EQ(m_pane->rowContent(1)->textColor(), QColor(Qt::white));
    EXPECT_TRUE(m_pane->rowContent(0)->showsChevron());
    EXPECT_EQ(m_pane->itemCell(0)->height(), ColumnPane::rowHeight());
}

TEST_F(ColumnPaneTest, DragsTheHighlightedSetOfEveryColumnFromOneOfItsRows)
{
    platform::FakeDragSession drags;
    const QUrl elsewhere = url(".other/elsewhere.txt");
    show(m_dir.url(), std::nullopt, { at(1), elsewhere });
    const auto drag = [&](QWidget *cell) {
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(cell, QPoint(20, 5));
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(20, 5));
    };
    drag(m_pane->itemCell(1));
    drag(m_pane->itemCell(2));
    ASSERT_EQ(drags.drags().size(), 2u);
    // The pressed row belongs to the set, so the whole set travels, the other folder's file
    // included; row 2 lies outside it and travels alone.
    EXPECT_EQ(drags.drags()[0].urls, (QList<QUrl>{ at(1), elsewhere }));
    EXPECT_EQ(drags.drags()[1].urls, QList<QUrl>{ at(2) });
}

TEST_F(ColumnPaneTest, NewFolderWithSelectionCountsOnlyThisFoldersHighlightedItems)
{
    const QUrl elsewhere = url(".other/elsewhere.txt");
    const QString suffix = "New Folder in “" + QFileInfo(m_dir.path()).fileName() + "”";
    struct Case
    {
        const char *name;
        QSet<QUrl> highlighted;
        int row;
        QStringList extras;
    };
    const Case cases[]{
        { "two of this folder",
          { at(1), at(2), elsewhere },
          1,
          { "New Folder with Selection (2 Items)", suffix } },
        { "one of this folder and one of another", { at(1), elsewhere }, 1, { suffix } },
        { "a row outside the highlighted items", { at(1), at(2) }, 0, { suffix } },
        { "nothing highlighted", {}, 2, { suffix } },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        show(m_dir.url(), std::nullopt, row.highlighted);
        QWidget *cell = m_pane->itemCell(row.row);
        // Skips the four entries before the New Folder part. In the first case three items are
        // highlighted but one lies elsewhere, so the title counts 2; in the second just one is
        // left, too few for the entry.
        EXPECT_EQ(contextMenu(cell, cell->rect().center()).mid(4), row.extras);
        closeMenu();
    }
}

TEST_F(ColumnPaneTest, AnUnreadableFolderIsAnEmptyColumnThatStillServes)
{
    make({ "Locked/" });
    m_dir.setPermissions("Locked", 0);
    const QUrl locked = url("Locked");
    show(locked);
    EXPECT_EQ(m_pane->itemCount(), 0);

    clickViewport(m_pane, QPoint(40, 40));
    EXPECT_EQ(events, QStringList{ "clear" });

    EXPECT_EQ(contextMenu(m_pane->viewport(), QPoint(40, 40)), QStringList{ "New Folder" });
    choose(QStringLiteral("New Folder"));
    EXPECT_EQ(NewFolderCoordinator::shared().promptingIn(), locked);
    // The coordinator is shared, so a prompt left set would still be there for later tests.
    NewFolderCoordinator::shared().setPromptingIn(std::nullopt);

    EXPECT_EQ(m_pane->dropTarget()->destination(), locked);
    QMimeData data;
    data.setUrls({ url("one.txt") });
    QDragEnterEvent enter(QPoint(40, 40), Qt::MoveAction, &data, Qt::LeftButton, {});
    // Starts from not accepted, so the check below shows that the pane itself accepted the drag.
    enter.ignore();
    QApplication::sendEvent(m_pane, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(m_pane->paneTargeted().value());
    m_clock.advance(1s);
    EXPECT_EQ(events.last(), QStringLiteral("spring")) << "a column left of the deepest springs";
    QDragLeaveEvent leave;
    QApplication::sendEvent(m_pane, &leave);
}

} // namespace
