/*
 * Drives a spring-loaded folder row with synthesized drags on a hand-advanced clock, checking when
 * it highlights, blinks, opens and takes a drop. A test calls make() first, then mixes enter(),
 * leave() or drop() with at(), which moves time on and lets due steps run. Openings land in opened
 * and routed drops in dropsInto; the rest is read from the modifier itself. Times given to at()
 * must not fall until the next make() starts a new count. Some tests also set the shared
 * BrowserState, whose location is the target of an early drop.
 */
#include "dragdrop/SpringLoadModifier.h"
#include "BrowserState.h"
#include "DragEvents.h"
#include "QtPrinters.h"
#include "SmartFolders.h"
#include "desktop/Keyboard.h"
#include "dragdrop/DropHighlight.h"
#include "testing/FakeKeyboard.h"
#include "testing/ManualClock.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Stage = SpringLoadModifier::Stage;

namespace {

/// A folder row inside a listing, on a manual clock; openings and drops
/// are recorded with the time they happened.
class SpringLoadModifierTest : public testing::Test
{
protected:
    void make(bool singleStage, const QUrl &folder = QUrl("file:///srv/list/Folder/"))
    {
        // The clock runs on between passes of a loop; taking a new start here lets every pass use
        // the same moments, such as 750.
        m_start = m_clock.now();
        m_listing.resize(200, 100);
        m_row = new QWidget(&m_listing);
        m_row->setGeometry(0, 0, 200, 30);
        m_spring = springLoadable(m_row, folder, &m_listingFlag, singleStage,
                                  [this] { opened.push_back(elapsed()); });
        m_spring->setRouteDrop([this](const QMimeData *, const QUrl &into) {
            dropsInto.append(into);
            return true;
        });
        m_listing.show();
    }

    /// Moves virtual time to the given moment, in milliseconds after the row
    /// was made.
    void at(long ms) { m_clock.advance(m_start + platform::Duration(ms) - m_clock.now()); }
    // Inside the open callback this is the time of the step being run, not the moment at() is
    // heading for: it reads 950 even when a test jumps straight to 5000.
    long elapsed() const { return (m_clock.now() - m_start).count(); }
    bool enter() { return sendDragEnter(m_row, m_files.get()).accepted; }
    void leave() { sendDragLeave(m_row); }
    bool drop() { return sendDrop(m_row, m_files.get()).accepted; }
    void expectIdle()
    {
        EXPECT_EQ(m_spring->stage(), Stage::idle);
        EXPECT_FALSE(m_spring->hovering());
        EXPECT_FALSE(m_spring->blinking());
        EXPECT_EQ(m_spring->fillOpacity(), 0.0);
        EXPECT_EQ(m_spring->ringOpacity(), 0.0);
    }

    // What the row should show at one moment. Rows must come in rising order of ms, because one
    // clock is moved through them, and opened is the running total of openings.
    struct Moment
    {
        long ms;
        bool hovering;
        Stage stage;
        bool blinking;
        qreal fill;
        qreal ring;
        std::size_t opened;
    };
    void expectTimeline(const std::vector<Moment> &moments)
    {
        for (const Moment &m : moments) {
            at(m.ms);
            SCOPED_TRACE(testing::Message() << "at " << m.ms << " ms");
            EXPECT_EQ(m_spring->hovering(), m.hovering);
            EXPECT_EQ(m_spring->stage(), m.stage);
            EXPECT_EQ(m_spring->blinking(), m.blinking);
            EXPECT_DOUBLE_EQ(m_spring->fillOpacity(), m.fill);
            EXPECT_DOUBLE_EQ(m_spring->ringOpacity(), m.ring);
            EXPECT_DOUBLE_EQ(m_spring->highlight()->fillOpacity(), m.fill);
            EXPECT_DOUBLE_EQ(m_spring->highlight()->ringOpacity(), m.ring);
            EXPECT_EQ(opened.size(), m.opened);
        }
    }

    // Declared ahead of the listing and so destroyed after it: the clock still exists while the
    // row and its modifier are torn down.
    platform::ManualClock m_clock;
    /// The proposed operation reads the modifiers; an earlier test's
    /// synthesized Control click must not leave them held.
    platform::FakeKeyboard m_keyboard{ 0 };
    platform::Duration m_start{ 0 };
    QWidget m_listing;
    QWidget *m_row{ nullptr };
    SpringLoadModifier *m_spring{ nullptr };
    // Handed to the modifier by address. It turns true when a drag that the folder can take
    // enters, and false on a leave or a drop.
    TargetingFlag m_listingFlag;
    std::unique_ptr<QMimeData> m_files{ fileDrag({ QUrl::fromLocalFile("/srv/x.txt") }) };
    std::vector<long> opened;
    QList<QUrl> dropsInto;
};

} // namespace

TEST_F(SpringLoadModifierTest, ASingleStageFolderBlinksOnceAndOpens)
{
    make(true);
    EXPECT_TRUE(enter());
    EXPECT_TRUE(m_listingFlag.value());
    // A dwell of 750, a blink of 100 and a rest of 100 give the opening at 950. The stage stays
    // idle and the ring at 0; the blink shows in the fill, 0.02 during it and 0.08 after. Rows one
    // millisecond apart, such as 749 and 750, pin each change to its exact time.
    expectTimeline({
            { 749, false, Stage::idle, false, 0.0, 0.0, 0 },
            { 750, true, Stage::idle, true, 0.02, 0.0, 0 },
            { 849, true, Stage::idle, true, 0.02, 0.0, 0 },
            { 850, true, Stage::idle, false, 0.08, 0.0, 0 },
            { 949, true, Stage::idle, false, 0.08, 0.0, 0 },
            { 950, false, Stage::idle, false, 0.0, 0.0, 1 },
            { 5000, false, Stage::idle, false, 0.0, 0.0, 1 },
    });
    EXPECT_EQ(opened, std::vector<long>{ 950 });
}

TEST_F(SpringLoadModifierTest, ATwoStageFolderIsSelectedThenBlinksTwiceAndOpens)
{
    make(false);
    EXPECT_TRUE(enter());
    // Selection comes at 750 and the blinking 500 later, at 1250. Two blinks of 100 on and 100 off
    // put the opening at 1250 + 4 * 100 = 1650. Here the fill holds at 0.15 and the blink shows in
    // the ring, which drops from 1.0 to 0.2.
    expectTimeline({
            { 749, false, Stage::idle, false, 0.0, 0.0, 0 },
            { 750, true, Stage::selected, false, 0.15, 1.0, 0 },
            { 1249, true, Stage::selected, false, 0.15, 1.0, 0 },
            { 1250, true, Stage::selected, true, 0.15, 0.2, 0 },
            { 1350, true, Stage::selected, false, 0.15, 1.0, 0 },
            { 1450, true, Stage::selected, true, 0.15, 0.2, 0 },
            { 1550, true, Stage::selected, false, 0.15, 1.0, 0 },
            { 1649, true, Stage::selected, false, 0.15, 1.0, 0 },
            { 1650, false, Stage::idle, false, 0.0, 0.0, 1 },
            { 5000, false, Stage::idle, false, 0.0, 0.0, 1 },
    });
}

TEST_F(SpringLoadModifierTest, LeavingBeforeTheOpeningOpensNothing)
{
    const std::pair<bool, long> cases[] = {
        { true, 700 },   // before the dwell
        { true, 800 },   // during the blink
        { false, 1200 }, // selected, before the second stage
        { false, 1500 }, // during the second blink
    };
    for (const auto &[singleStage, leaveAt] : cases) {
        SCOPED_TRACE(testing::Message()
                     << (singleStage ? "single" : "two") << " stage(s), leave at " << leaveAt);
        opened.clear();
        // Deleting the row takes its modifier along, so no step of the previous pass is left
        // pending. In the first pass the pointer is still null and the delete does nothing.
        delete m_row;
        make(singleStage);
        enter();
        at(leaveAt);
        leave();
        EXPECT_FALSE(m_listingFlag.value());
        expectIdle();
        at(5000);
        EXPECT_TRUE(opened.empty());
        expectIdle();
    }
}

TEST_F(SpringLoadModifierTest, EnteringAgainRestartsTheDwell)
{
    make(false);
    enter();
    at(500);
    leave();
    at(600);
    enter();
    // The dwell counts from the second entry and ends at 600 + 750 = 1350; the 500 spent on the
    // row earlier do not shorten it.
    at(1349);
    EXPECT_FALSE(m_spring->hovering());
    at(1350);
    EXPECT_TRUE(m_spring->hovering());
    at(5000);
    EXPECT_EQ(opened, std::vector<long>{ 2250 });
}

TEST_F(SpringLoadModifierTest, ABlinkOfAnEarlierPassOpensNothing)
{
    for (bool singleStage : { true, false }) {
        SCOPED_TRACE(singleStage ? "single stage" : "two stages");
        opened.clear();
        delete m_row;
        make(singleStage);
        enter();
        // Off and straight back on while the blinks run: the old blinks
        // still end, but their pass is over.
        const long back = singleStage ? 800 : 1300;
        at(back);
        leave();
        // No time passes between leaving and entering, so the old blink ends while a new drag is
        // over the row. Checking merely that a drag is present would let the old pass open the
        // folder.
        enter();
        at(5000);
        // A single stage opens at 800 + 950 = 1750 and two stages at 1300 + 1650 = 2950, once
        // each; an opening at 950 or 1650 would belong to the old pass.
        EXPECT_EQ(opened, std::vector<long>{ back + (singleStage ? 950 : 1650) });
    }
}

TEST_F(SpringLoadModifierTest, ADropLandsInTheCurrentLocationBeforeTheDwellAndInTheFolderAfter)
{
    const QUrl current("file:///srv/current/");
    const QUrl folder("file:///srv/list/Folder/");
    BrowserState::shared().setCurrentURL(current);
    // The end of the dwell is the dividing line: 749 is still early, 750 already means the folder.
    // At 800 and 1300 a blink is running, and the folder stays the target.
    const std::tuple<bool, long, QUrl> cases[] = {
        { false, 0, current },   { false, 749, current }, { false, 750, folder },
        { false, 1300, folder }, { true, 500, current },  { true, 800, folder },
    };
    for (const auto &[singleStage, dropAt, into] : cases) {
        SCOPED_TRACE(testing::Message()
                     << (singleStage ? "single" : "two") << " stage(s), drop at " << dropAt);
        opened.clear();
        dropsInto.clear();
        delete m_row;
        make(singleStage, folder);
        enter();
        at(dropAt);
        EXPECT_TRUE(drop());
        EXPECT_EQ(dropsInto, QList<QUrl>{ into });
        EXPECT_FALSE(m_listingFlag.value());
        expectIdle();
        at(5000);
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(SpringLoadModifierTest, AnEarlyDropOnAFolderInRecentsIsRefused)
{
    // Before the dwell the row stands for the listing around it, and the
    // Recents location takes no drops.
    BrowserState::shared().setCurrentURL(SmartFolders::recents());
    make(false);
    enter();
    at(300);
    EXPECT_FALSE(drop());
    EXPECT_TRUE(dropsInto.isEmpty());
    // The state outlives this test, so Recents must not stay behind as the current location.
    BrowserState::shared().setCurrentURL(QUrl("file:///srv/current/"));
}

TEST_F(SpringLoadModifierTest, AnEarlyDropTakesTheCurrentLocationAsItStands)
{
    // A location opened from outside may name its folder without the
    // trailing slash; it is still the folder the listing shows.
    const std::pair<QUrl, bool> cases[] = {
        { QUrl("file:///srv/current/"), true },
        { QUrl("file:///srv/current"), true },
        { QUrl("file:///"), true },
        { SmartFolders::recents(), false },
    };
    for (const auto &[current, taken] : cases) {
        SCOPED_TRACE(current.toString().toStdString());
        dropsInto.clear();
        delete m_row;
        BrowserState::shared().setCurrentURL(current);
        make(false);
        enter();
        at(300);
        EXPECT_EQ(drop(), taken);
        EXPECT_EQ(dropsInto, taken ? QList<QUrl>{ current } : QList<QUrl>{});
    }
    BrowserState::shared().setCurrentURL(QUrl("file:///srv/current/"));
}

TEST_F(SpringLoadModifierTest, OnlyFoldersOnDiskSpringOrTakeDrops)
{
    for (const QUrl &place : { SmartFolders::recents(), QUrl("file:///srv/list/file.txt") }) {
        SCOPED_TRACE(place.toString().toStdString());
        delete m_row;
        make(true, place);
        const DragAnswer answer = sendDragEnter(m_row, m_files.get());
        EXPECT_TRUE(answer.accepted) << "the cursor still shows the operation";
        EXPECT_EQ(answer.action, Qt::MoveAction);
        EXPECT_FALSE(m_listingFlag.value());
        at(5000);
        expectIdle();
        EXPECT_FALSE(drop());
        EXPECT_TRUE(opened.empty());
        EXPECT_TRUE(dropsInto.isEmpty());
    }
}

TEST_F(SpringLoadModifierTest, ARowThatGoesAwayMidwayLeavesNothingBehind)
{
    // Before the dwell ends, while selected, and during the first blink: each time a later step is
    // still due when the row is destroyed.
    for (long goneAt : { 300L, 800L, 1300L }) {
        make(false);
        enter();
        at(goneAt);
        QPointer<SpringLoadModifier> spring(m_spring);
        delete m_row;
        m_row = nullptr;
        EXPECT_TRUE(spring.isNull());
        at(5000);
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(SpringLoadModifierTest, OpeningMayRebuildTheListing)
{
    make(true);
    // Replaces the callback given in make(). Deleting the row also destroys the modifier whose
    // step is still running, so that step must not use its own object once the callback has
    // returned.
    m_spring->setOnOpen([this] {
        opened.push_back(elapsed());
        delete m_row;
        m_row = nullptr;
    });
    enter();
    at(5000);
    EXPECT_EQ(opened, std::vector<long>{ 950 });
}

TEST_F(SpringLoadModifierTest, AModifierThatGoesTakesItsDropTargetAndHighlightAlong)
{
    make(false);
    enter();
    at(800);
    QPointer<DropHighlight> highlight = m_spring->highlight();
    delete m_spring;
    m_spring = nullptr;
    EXPECT_TRUE(highlight.isNull());

    // The row lives on; a later drag must not call into the modifier.
    EXPECT_FALSE(enter());
    at(5000);
    EXPECT_FALSE(drop());
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(dropsInto.isEmpty());
}
