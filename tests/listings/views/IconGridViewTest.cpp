/*
 * Checks an icon grid's column layout, keyboard steps, clicks and thumbnail requests by driving a
 * live grid in the fixture's panel. A test fills the folder and hosts the grid, then changes the
 * state, sends input or scrolls, and runs the manual clock before it reads the result, because the
 * grid takes up such changes on a later turn. Thumbnail requests collect in a fake generator and
 * stay open until the test answers them by index. Finished and pending thumbnails sit in a shared
 * cache, so a second grid can use what the first one asked for.
 */
#include "views/IconGridView.h"
#include "FolderDidChange.h"
#include "HugeFolder.h"
#include "ListingFixture.h"
#include "ThumbnailCache.h"
#include "testing/FakeThumbnailGenerator.h"

#include <QLineEdit>
#include <QScrollBar>

using namespace std::chrono_literals;
namespace KeyCode = platform::KeyCode;

namespace {

// A uniform image of the 64 by 64 size the grid asks for, so one pixel is enough to tell which
// answer a cell holds.
QImage image(QColor color)
{
    QImage made(64, 64, QImage::Format_ARGB32);
    made.fill(color);
    return made;
}

// With 92-point cells, 8 between columns and 12 at either side, n columns need 24 + 92n + 8(n - 1)
// = 16 + 100n points. Two columns therefore start at 216, three at 316 and seven at 716, while 815
// still gives seven. A width too small for one cell, 0 included, gives one column, not zero.
TEST(IconGridView, ColumnsForWidth)
{
    const std::pair<int, int> cases[]{ { 0, 1 },   { 100, 1 }, { 215, 1 }, { 216, 2 }, { 315, 2 },
                                       { 316, 3 }, { 716, 7 }, { 815, 7 }, { 816, 8 } };
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(IconGridView::columnsForWidth(width), columns) << width;
}

/// A grid 716 points wide, so seven columns, over the items the test makes.
class IconGridViewTest : public ListingFixture
{
protected:
    // The files are made before the grid is built, so its first listing holds them, and the panel
    // gets its width before hosting, so the first layout has seven columns. When host() returns,
    // the pending work is done and the cells can be read.
    void show(int files)
    {
        makeNumberedFiles(m_dir.path(), files);
        m_panel.resize(716, 420);
        m_grid = host(new IconGridView(m_state, m_watcher));
    }

    // Looks the item up in the grid's present order, so an index can mean another item after a new
    // listing. The index must be below itemCount().
    QUrl at(int index) const { return m_grid->entries().at(index).url; }

    // A member of the derived class, so it is destroyed before the base's panel and a grid still
    // in it.
    platform::FakeThumbnailGenerator m_generator;
    // Owned by the panel once hosted; null until a test makes a grid.
    IconGridView *m_grid{ nullptr };
};

TEST_F(IconGridViewTest, LaysOutSevenColumnsOfCellsInsideTheInsets)
{
    show(12);
    ASSERT_EQ(m_grid->width(), 716);
    EXPECT_EQ(m_grid->gridColumns(), 7);
    const QRect first = m_grid->itemCell(0)->geometry();
    EXPECT_EQ(first, QRect(12, 12, 92, 92));
    // QRect::right() is the last point inside the cell, 12 + 92 - 1 = 103, hence the extra 1: 112
    // - 103 - 1 = 8.
    EXPECT_EQ(m_grid->itemCell(1)->geometry().left() - first.right() - 1, 8);
    // Item 7 begins the second row, at the inset, one cell and the row gap: 116.
    EXPECT_EQ(m_grid->itemCell(7)->geometry().top(), 12 + 92 + 12);

    // Four columns need 416 points and five need 516, so 420 gives four. The new width takes
    // effect in the pending turn.
    m_panel.resize(420, 420);
    m_clock.runPending();
    EXPECT_EQ(m_grid->gridColumns(), 4) << "recomputed with the width";
}

struct GridKey
{
    const char *name;
    int items;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // The selected index before the key, or no value for no selection; expected uses the same form
    // for the state afterwards.
    std::optional<int> from;
    std::optional<int> expected;
    // False when the grid must hand the key on: the spy then sees it once and the selection stays
    // where it was.
    bool consumed;
};

TEST_F(IconGridViewTest, KeyTableStepsByItemsAndRows)
{
    show(12);
    // Up and Down move by one row of seven: 3 + 7 = 10, 3 - 7 = -4 is clamped to 0, and 8 + 7 = 15
    // is clamped to 11. Without a selection, Down and Right enter at the first item, Up and Left
    // at the last.
    const GridKey cases[]{
        { "Down from 3", 12, Qt::Key_Down, {}, 3, 10, true },
        { "Up from 3 is clamped to the first", 12, Qt::Key_Up, {}, 3, 0, true },
        { "Right from 3", 12, Qt::Key_Right, {}, 3, 4, true },
        { "Left from 3", 12, Qt::Key_Left, {}, 3, 2, true },
        { "Down from 8 is clamped to the last", 12, Qt::Key_Down, {}, 8, 11, true },
        { "Down without a selection", 12, Qt::Key_Down, {}, std::nullopt, 0, true },
        { "Right without a selection", 12, Qt::Key_Right, {}, std::nullopt, 0, true },
        { "Up without a selection", 12, Qt::Key_Up, {}, std::nullopt, 11, true },
        { "Left without a selection", 12, Qt::Key_Left, {}, std::nullopt, 11, true },
        { "Left from the first stays", 12, Qt::Key_Left, {}, 0, 0, true },
        { "Right from the last stays", 12, Qt::Key_Right, {}, 11, 11, true },
        { "Shift-Right moves like Right", 12, Qt::Key_Right, Qt::ShiftModifier, 3, 4, true },
        { "Command-Left passes", 12, Qt::Key_Left, Qt::ControlModifier, 3, 3, false },
        { "Option-Right passes", 12, Qt::Key_Right, Qt::AltModifier, 3, 3, false },
    };
    for (const GridKey &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.from)
            m_state.selectSingle(at(*row.from));
        else
            m_state.setSelection(std::nullopt);
        // Lets the grid take in the new selection first, so the key steps from this row's start.
        m_clock.runPending();
        // Installing the spy anew empties m_passed and puts it behind the grid's monitor again, so
        // each row counts its own key.
        spyOnPassedKeys();
        type(row.key, row.modifiers);
        EXPECT_EQ(m_passed.size(), row.consumed ? 0u : 1u);
        EXPECT_EQ(selection(), row.expected ? std::optional(at(*row.expected)) : std::nullopt);
    }

    // In ten items shown in seven columns, Down from 5 lands on the last.
    QFile::remove(m_dir.path(numberedName(10)));
    QFile::remove(m_dir.path(numberedName(11)));
    // The change is posted after both files are gone, so the new listing finds ten items. Down
    // from 5 would then reach 12, past the last index 9.
    m_watcher.watch(m_dir.url());
    postFolderDidChange(m_dir.url());
    m_clock.runPending();
    ASSERT_EQ(m_grid->itemCount(), 10);
    m_state.selectSingle(at(5));
    type(Qt::Key_Down);
    EXPECT_EQ(selection(), at(9));
}

TEST_F(IconGridViewTest, KeysPassWhileATextFieldIsEdited)
{
    show(12);
    auto *field = new QLineEdit;
    m_panel.layout()->addWidget(field);
    field->show();
    // The focus in the field is what makes the grid give way; otherwise Right would move the
    // selection from 3 to 4 and the spy would see nothing.
    field->setFocus();
    m_state.selectSingle(at(3));
    spyOnPassedKeys();
    type(Qt::Key_Right);
    EXPECT_EQ(m_passed, std::vector<quint16>{ KeyCode::rightArrow });
    EXPECT_EQ(selection(), at(3));
}

TEST_F(IconGridViewTest, FilesShowTheirThumbnailOnceItComesAndFoldersNeverAsk)
{
    // Made before show() so that the first listing holds it. The folder comes ahead of the files:
    // index 0 is Album, 1 and 2 are the numbered files.
    m_dir.makeFolder(QStringLiteral("Album"));
    show(2);
    ASSERT_EQ(m_grid->itemCount(), 3);
    IconCell *folder = m_grid->iconCell(0);
    IconCell *file = m_grid->iconCell(1);
    EXPECT_EQ(folder->name(), QStringLiteral("Album"));
    EXPECT_FALSE(folder->thumbnail());
    EXPECT_FALSE(folder->isWaitingForThumbnail());
    ASSERT_EQ(m_generator.requests().size(), 2u);
    for (const auto &request : m_generator.requests()) {
        EXPECT_NE(request.url, at(0));
        EXPECT_EQ(request.size, QSizeF(64, 64));
    }

    EXPECT_FALSE(file->thumbnail()) << "the icon until the thumbnail comes";
    // Finds the request by its URL, since the order of requests is not assumed. The one for item 2
    // stays open.
    for (std::size_t i = 0; i < m_generator.requests().size(); ++i) {
        if (m_generator.requests()[i].url == at(1))
            m_generator.answer(i, image(Qt::red));
    }
    m_clock.runPending();
    ASSERT_TRUE(file->thumbnail());
    EXPECT_EQ(file->thumbnail()->pixelColor(0, 0), QColor(Qt::red));

    // Another grid over the same folder shows the cached one at once.
    const std::size_t asked = m_generator.requests().size();
    // The second grid finds item 1 in the shared cache and shares the request still open for item
    // 2, so the number of requests does not grow.
    IconGridView second(m_state, m_watcher);
    second.resize(716, 300);
    second.show();
    m_clock.runPending();
    ASSERT_TRUE(second.iconCell(1)->thumbnail());
    EXPECT_EQ(second.iconCell(1)->thumbnail()->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(m_generator.requests().size(), asked);
}

TEST_F(IconGridViewTest, ASelectedCellDrawsItsNameWhiteOnTheAccent)
{
    show(3);
    m_state.selectSingle(at(1));
    m_clock.runPending();
    EXPECT_TRUE(m_grid->iconCell(1)->isSelected());
    EXPECT_EQ(m_grid->iconCell(1)->nameColor(), QColor(Qt::white));
    EXPECT_EQ(m_grid->iconCell(1)->nameBackground(), m_grid->palette().color(QPalette::Highlight));
    EXPECT_FALSE(m_grid->iconCell(0)->isSelected());
    EXPECT_EQ(m_grid->iconCell(0)->nameBackground(), QColor(Qt::transparent));

    // The same cell is grabbed before and after it is selected, so its name and icon are equal in
    // both pictures and the difference comes from the selection.
    const QImage unselected = m_grid->iconCell(0)->grab().toImage();
    m_state.selectSingle(at(0));
    m_clock.runPending();
    const QImage selected = m_grid->iconCell(0)->grab().toImage();
    const int imageBottom = (92 - 64) / 2;
    EXPECT_EQ(selected.copy(0, 0, 92, imageBottom), unselected.copy(0, 0, 92, imageBottom))
            << "the image has no selected look";
    EXPECT_NE(selected, unselected);
}

TEST_F(IconGridViewTest, ClicksBetweenAndAroundTheCellsClearTheSelection)
{
    show(12);
    // The first cell spans 12 to 103 both ways, so the points lie in the column gap (x 108), the
    // left inset, the top inset and the row gap (y 110).
    for (const QPoint point :
         { QPoint(12 + 92 + 4, 40), QPoint(6, 40), QPoint(40, 6), QPoint(40, 12 + 92 + 6) }) {
        SCOPED_TRACE(QString("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        // Filled again for each point, because the click before has emptied both the highlighted
        // set and the selection.
        m_state.setSelectedURLs({ at(0), at(1) });
        m_state.setSelection(at(1));
        m_clock.runPending();
        ASSERT_FALSE(m_grid->indexAt(point));
        clickViewport(m_grid, point);
        EXPECT_EQ(selection(), std::nullopt);
        EXPECT_TRUE(highlighted().isEmpty());
    }
    click(m_grid->itemCell(8));
    EXPECT_EQ(selection(), at(8));
}

TEST_F(IconGridViewTest, ARecycledCellNeverShowsTheThumbnailOfItsFormerItem)
{
    // 700 items make 100 rows, far more than the panel can show, so the bottom has no item in
    // common with the top.
    show(700);
    IconCell *cell = m_grid->iconCell(0);
    ASSERT_EQ(cell->url(), at(0));
    ASSERT_TRUE(cell->isWaitingForThumbnail());
    // Gives the index of the earliest request for the URL, which is what answer() takes.
    const auto requestFor = [&](const QUrl &url) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < m_generator.requests().size(); ++i) {
            if (m_generator.requests()[i].url == url)
                return i;
        }
        return std::nullopt;
    };
    const auto first = requestFor(at(0));
    ASSERT_TRUE(first);

    // Far away, the same widget now shows another item.
    m_grid->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->maximum());
    m_clock.runPending();
    ASSERT_NE(cell->url(), at(0));
    // The answer comes after the widget has moved on to another item; a cell that took whatever
    // arrived would turn blue here.
    m_generator.answer(*first, image(Qt::blue));
    m_clock.runPending();
    EXPECT_FALSE(cell->thumbnail()) << cell->url().toString().toStdString();

    // Back at the top, item 0 is shown again and asks again.
    m_grid->verticalScrollBar()->setValue(0);
    m_clock.runPending();
    ASSERT_TRUE(m_grid->iconCell(0));
    // Both outcomes are right: the late answer may be in the cache, or a new request is open.
    EXPECT_TRUE(m_grid->iconCell(0)->thumbnail() || m_grid->iconCell(0)->isWaitingForThumbnail());
}

TEST_F(IconGridViewTest, ThumbnailsArrivingAfterTheGridIsGoneAreDropped)
{
    show(20);
    const std::size_t asked = m_generator.requests().size();
    ASSERT_GT(asked, 0u);
    // Also takes the grid out of the panel, so it is not deleted twice; m_grid must not be used
    // from here on.
    delete m_grid;
    for (std::size_t i = 0; i < asked; ++i)
        m_generator.answer(i, image(Qt::green));
    m_clock.runPending();
    EXPECT_EQ(ThumbnailCache::shared().pendingCount(), 0);
}

TEST_F(IconGridViewTest, AskForThumbnailsOnlyForTheCellsInViewOfAHugeFolder)
{
    // Stands in for show(), which would fill the test's own folder. The location is set before the
    // grid is built, so the grid lists the huge folder from the start.
    m_state.setCurrentURL(hugeFolder());
    m_panel.resize(716, 420);
    m_grid = host(new IconGridView(m_state, m_watcher));
    ASSERT_EQ(m_grid->itemCount(), 100'000);
    QScrollBar *bar = m_grid->verticalScrollBar();
    for (const int position : { 0, bar->maximum() / 2, bar->maximum() }) {
        SCOPED_TRACE(position);
        bar->setValue(position);
        m_clock.runPending();
        const auto range = m_grid->visibleRange();
        ASSERT_TRUE(range);
        QSet<QUrl> inView;
        for (int index = range->first; index <= range->second; ++index)
            inView << m_grid->entries().at(index).url;
        // Rows repeat every 92 + 12 = 104 points, so a view 420 high touches at most five of them,
        // 35 cells in all.
        EXPECT_LE(inView.size(), 7 * 5);
        EXPECT_LE(ThumbnailCache::shared().pendingCount(), inView.size())
                << "what scrolled away was withdrawn";
        // This test answers no request, so one that is not cancelled is still open and must belong
        // to an item in view.
        for (std::size_t i = 0; i < m_generator.requests().size(); ++i) {
            if (!m_generator.isCancelled(i)) {
                EXPECT_TRUE(inView.contains(m_generator.requests()[i].url));
            }
        }
    }
    // Three positions with at most 35 cells each allow 105 requests.
    EXPECT_LE(m_generator.requests().size(), 3u * 7 * 5)
            << "nothing beyond the cells shown was asked for";
}

} // namespace
