/*
 * Drives the popover's two bottom corner grips with made-up mouse events and compares the size
 * kept in the settings with the size the popover shows. A launch puts a size into the settings
 * first and then opens the popover, so the same path that restores a size is used in each test. A
 * drag goes the other way: grip to settings to popover, and from there to a journal file that is
 * later folded into the settings document. The last two tests look at those files on disk, once
 * after a long drag and once after a forked process was killed in the middle of one.
 */
#include "ShellFixture.h"

#include "ResizeContainerViewController.h"
#include "ResizeHandleNSView.h"
#include "core/BackgroundWork.h"
#include "settings/UserDefaults.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using platform::UserDefaults;

namespace {

class PopoverResizeTest : public ShellFixture
{
protected:
    /// Launches in popover mode with the stored size.
    void launchWithSize(QSizeF stored)
    {
        // The size has to be in the settings before launch(), so that the popover opens with it
        // rather than being resized afterwards.
        settings().setPopoverMode(true);
        settings().setPopoverWidth(stored.width());
        settings().setPopoverHeight(stored.height());
        launch();
        // A failed ASSERT leaves only this helper: the calling test goes on with its next line.
        ASSERT_TRUE(popoverShown());
    }

    // Looked up on the current delegate at each call, because tests with several cases drop the
    // delegate and launch another. A reference from one launch must not be used after the next.
    ResizeHandleNSView &grip(ResizeCorner corner)
    {
        return *delegate().popoverContent()->handle(corner);
    }

    // The global position is what carries the drag. The local one is worked out anew for each
    // event, since a resize may have moved the grip under the pointer. sendEvent() returns after
    // the handler has run, so results can be checked on the next line.
    static void send(QWidget &widget, QEvent::Type type, QPointF global)
    {
        const QPointF local = widget.mapFromGlobal(global);
        // The sixth argument is the set of buttons held after the event: none on release, the left
        // one on press and on moves.
        QMouseEvent event(type, local, local, global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }

    /// Presses the grip, moves the mouse by each step in turn and, unless
    /// told otherwise, lets go.
    void drag(ResizeHandleNSView &handle, const QList<QPoint> &steps, bool release = true)
    {
        // The start is taken from the grip once, and the steps are then added to that global
        // point. Asking the grip again after a move would mix its own movement into the mouse's.
        QPointF at = handle.mapToGlobal(QPointF(9, 9));
        send(handle, QEvent::MouseButtonPress, at);
        for (const QPoint &step : steps) {
            at += step;
            send(handle, QEvent::MouseMove, at);
        }
        // Without the release the drag stays open, which lets a test look at the state in the
        // middle of it.
        if (release)
            send(handle, QEvent::MouseButtonRelease, at);
    }

    // Read straight from the settings, so a size beyond the limits comes back as it was stored,
    // not as it is shown.
    QSizeF stored() { return { settings().popoverWidth(), settings().popoverHeight() }; }
};

} // namespace

TEST_F(PopoverResizeTest, TheStoredSizeShowsWithinTheLimitsAndIsNotRewritten)
{
    // Widths are held to 280 to 1400 and heights to 300 to 1000, each side by itself: 9000 x 10
    // shows as 1400 x 300, while 200 x 460 changes only its width to 280. The last two cases are
    // the limits themselves, which pass unchanged.
    const struct
    {
        QSizeF stored;
        QSize shown;
    } cases[] = {
        { { 720, 460 }, { 720, 460 } },   { { 200, 460 }, { 280, 460 } },
        { { 720, 5000 }, { 720, 1000 } }, { { 9000, 10 }, { 1400, 300 } },
        { { 280, 300 }, { 280, 300 } },   { { 1400, 1000 }, { 1400, 1000 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored.width() << " x " << c.stored.height());
        launchWithSize(c.stored);
        EXPECT_EQ(delegate().popover()->contentSize(), c.shown);
        EXPECT_EQ(delegate().popoverContent()->size(), c.shown);
        EXPECT_EQ(stored(), c.stored) << "stored as it was until a grip is dragged";
        m_delegate.reset();
    }
}

TEST_F(PopoverResizeTest, EachGripResizesItsWayAndStopsAtTheLimits)
{
    // Each step is added to the size already held to the limits, not to the distance from the
    // press. From 1390, +30 gives 1400, the next +30 stays at 1400 and -10 gives 1390; the sum of
    // the steps would give 1440 and still show 1400. In the same way 990 goes to 1000, then 300,
    // then 302. At the left grip the horizontal sign is turned round: 40 to the right takes 720
    // down to 680.
    const struct
    {
        const char *name;
        ResizeCorner corner;
        QSizeF start;
        QList<QPoint> steps;
        QSizeF end;
    } cases[] = {
        { "bottom right, to the right and down",
          ResizeCorner::bottomRight,
          { 720, 460 },
          { { 30, 20 }, { 5, 0 } },
          { 755, 480 } },
        { "bottom left, to the left and down",
          ResizeCorner::bottomLeft,
          { 720, 460 },
          { { -30, 20 }, { -5, 0 } },
          { 755, 480 } },
        { "bottom left, to the right: narrower",
          ResizeCorner::bottomLeft,
          { 720, 460 },
          { { 40, 0 } },
          { 680, 460 } },
        { "up: shorter", ResizeCorner::bottomRight, { 720, 460 }, { { 0, -60 } }, { 720, 400 } },
        { "past the widest and back: shrinks at once",
          ResizeCorner::bottomRight,
          { 1390, 460 },
          { { 30, 0 }, { 30, 0 }, { -10, 0 } },
          { 1390, 460 } },
        { "past the narrowest and back",
          ResizeCorner::bottomLeft,
          { 290, 460 },
          { { 40, 0 }, { -5, 0 } },
          { 285, 460 } },
        { "past the tallest and the lowest",
          ResizeCorner::bottomRight,
          { 720, 990 },
          { { 0, 50 }, { 0, -900 }, { 0, 2 } },
          { 720, 302 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        launchWithSize(c.start);
        drag(grip(c.corner), c.steps);
        EXPECT_EQ(stored(), c.end);
        EXPECT_EQ(delegate().popover()->contentSize(), c.end.toSize());
        // Letting go ends the drag, and the size remembered at the press goes with it.
        EXPECT_FALSE(grip(c.corner).startSize());
        m_delegate.reset();
    }
}

TEST_F(PopoverResizeTest, NarrowingPastTheMiniWidthSwitchesTheBrowserDuringTheDrag)
{
    // 20 off 530 leaves 510, which is already a mini width. The button stays down, so the checks
    // below see the drag still going on.
    launchWithSize({ 530, 460 });
    ResizeHandleNSView &handle = grip(ResizeCorner::bottomRight);
    drag(handle, { { -20, 0 } }, false);
    EXPECT_TRUE(handle.startSize());
    // The start size is the one at the press; moves do not update it.
    EXPECT_EQ(*handle.startSize(), QSizeF(530, 460));
    EXPECT_TRUE(settings().miniMode());
    // The setting changes within the move itself, but the browser is swapped by pending work, so
    // the widgets are looked up only after that has run.
    m_clock.runPending();
    EXPECT_TRUE(delegate().popover()->findChild<QWidget *>("mini"));
    EXPECT_FALSE(delegate().popover()->findChild<QWidget *>("full"));
    EXPECT_EQ(delegate().popover()->contentSize(), QSize(510, 460));
    EXPECT_FALSE(delegate().popoverContent()->bottomLeftHandle()->isHidden());
}

TEST_F(PopoverResizeTest, InPanelModeTheGripsAreHiddenAndChangeNothing)
{
    launchWithSize({ 720, 460 });
    settings().setPopoverMode(false);
    m_clock.runPending();
    delegate().refreshResizeHandleVisibility();
    EXPECT_TRUE(delegate().popoverContent()->bottomLeftHandle()->isHidden());
    EXPECT_TRUE(delegate().popoverContent()->bottomRightHandle()->isHidden());
    // Called directly, as hidden grips take no drag: outside popover mode a new size must reach
    // neither the settings nor the popover.
    delegate().applyResizedPopoverSize({ 900, 700 });
    EXPECT_EQ(stored(), QSizeF(720, 460));
    EXPECT_EQ(delegate().popover()->contentSize(), QSize(720, 460));
}

TEST_F(PopoverResizeTest, ADragWritesOnlyToTheJournalAndTheDocumentFollowsOnceAfterIt)
{
    UserDefaults &defaults = UserDefaults::standard();
    ASSERT_FALSE(defaults.filePath().isEmpty());
    const QString journal = defaults.filePath() + QStringLiteral(".journal");
    // What the document itself holds, without its journal.
    const auto documentWidth = [&] {
        QFile file(defaults.filePath());
        // -1 stands for a document that cannot be opened or lacks the key, so it cannot be
        // mistaken for a stored width.
        if (!file.open(QIODevice::ReadOnly))
            return -1.0;
        return QJsonDocument::fromJson(file.readAll())
                .object()
                .value(QStringLiteral("popoverWidth"))
                .toDouble(-1);
    };
    // Both journal names have to be gone: a document next to either of them is not yet the whole
    // state.
    const auto folded = [&] {
        return QFileInfo::exists(defaults.filePath()) && !QFileInfo::exists(journal)
               && !QFileInfo::exists(journal + QStringLiteral(".old"));
    };
    launchWithSize({ 720, 460 });
    // Folds what the launch itself wrote. Without this the journal found after the drag could hold
    // older writes, and the document's time could still change.
    m_clock.advance(UserDefaults::syncDelay);
    ASSERT_TRUE(m_clock.runUntil(folded));
    // The fold's end reaches the main queue after its files are in place.
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(10000));
    QCoreApplication::processEvents();
    m_clock.runPending();
    EXPECT_EQ(documentWidth(), 720);
    const QFileInfo document(defaults.filePath());
    ASSERT_TRUE(document.exists());
    const QDateTime written = document.lastModified();

    // 200 moves of one point each way: 720 + 200 = 920 and 460 + 200 = 660, both within the
    // limits.
    QList<QPoint> steps(200, QPoint(1, 1));
    drag(grip(ResizeCorner::bottomRight), steps);
    EXPECT_EQ(stored(), QSizeF(920, 660));
    // Every move was stored, in the journal alone: no move waited for the
    // document to be written and flushed.
    EXPECT_EQ(QFileInfo(defaults.filePath()).lastModified(), written);
    EXPECT_EQ(documentWidth(), 720);
    EXPECT_GT(QFileInfo(journal).size(), 0);
    // A second reader of the same path takes the journal into account and gets 920, while the
    // document alone still says 720.
    EXPECT_EQ(UserDefaults(defaults.filePath()).doubleForKey(QStringLiteral("popoverWidth")), 920);

    // A while after the drag the journal is folded into the document, once.
    m_clock.advance(UserDefaults::syncDelay - platform::Duration(1));
    EXPECT_TRUE(QFileInfo::exists(journal));
    m_clock.advance(platform::Duration(1));
    EXPECT_TRUE(m_clock.runUntil([&] { return folded() && documentWidth() == 920; }));
    UserDefaults reread(defaults.filePath());
    EXPECT_EQ(reread.doubleForKey(QStringLiteral("popoverWidth")), 920);
    EXPECT_EQ(reread.doubleForKey(QStringLiteral("popoverHeight")), 660);
}

TEST_F(PopoverResizeTest, AProcessKilledDuringADragLeavesAWholeFileWithTheLastSize)
{
    // The drag goes back and forth: each move grows or shrinks the popover
    // by a point each way, the n-th move to the start plus zigzag(n).
    constexpr qint64 kLeg = 200;
    // Rises from 0 to 200 and falls back to 0 over 400 moves: zigzag(199) is 199, zigzag(201) is
    // 400 - 201 = 199. From 400 x 300 the drag stays between that size and 600 x 500, so no limit
    // bends the sum.
    const auto zigzag = [](qint64 n) {
        const qint64 phase = n % (2 * kLeg);
        return double(phase < kLeg ? phase : 2 * kLeg - phase);
    };
    const QSizeF start(400, 300);
    UserDefaults &defaults = UserDefaults::standard();
    const QString path = defaults.filePath();
    launchWithSize(start);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        // A small pipe keeps the drag at most a few hundred moves ahead of
        // what was read.
        ::fcntl(channel[1], F_SETPIPE_SZ, 4096);
        // The child takes over a copy of the launched popover and drags it, while this process
        // only reads the reports.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Reports each move once it returned.
            ::close(channel[0]);
            ResizeHandleNSView &handle = grip(ResizeCorner::bottomRight);
            QPointF at = handle.mapToGlobal(QPointF(9, 9));
            send(handle, QEvent::MouseButtonPress, at);
            for (qint64 n = 1;; ++n) {
                const double step = zigzag(n) - zigzag(n - 1);
                at += QPointF(step, step);
                send(handle, QEvent::MouseMove, at);
                // Blocks while the pipe is full. A failed write ends the child with a plain exit
                // code, which the WIFSIGNALED check tells apart from the kill; _exit() keeps it
                // from running this process's cleanup.
                if (::write(channel[1], &n, sizeof n) != sizeof n)
                    ::_exit(3);
            }
        }
        ::close(channel[1]);
        // From 3 reports in the first round to 3 + 11 * 97 = 1070 in the last, so the kills fall
        // at different points of the zigzag.
        const int reports = 3 + round * 97;
        qint64 last = 0;
        for (int i = 0; i < reports; ++i)
            ASSERT_EQ(::read(channel[0], &last, sizeof last), ssize_t(sizeof last));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        qint64 late = 0;
        // Reports still in the pipe outlive the child. The loop ends because this process closed
        // its own writing end too; otherwise the read would wait for ever.
        while (::read(channel[0], &late, sizeof late) == ssize_t(sizeof late))
            last = late;
        ::close(channel[0]);

        UserDefaults after(path);
        ASSERT_TRUE(after.quarantinedPath().isEmpty());
        const double width = after.doubleForKey(QStringLiteral("popoverWidth"));
        const double height = after.doubleForKey(QStringLiteral("popoverHeight"));
        // The size of a move at or after the last one reported, or, when the
        // kill fell between the two, the next move's width with its height.
        bool whole = false;
        // The height has to fit move m exactly, and the width may be one move ahead: 411 x 310 is
        // the 11th move's width with the 10th's height.
        for (qint64 m = last; m < last + 1000 && !whole; ++m)
            whole = height == start.height() + zigzag(m)
                    && (width == start.width() + zigzag(m)
                        || width == start.width() + zigzag(m + 1));
        EXPECT_TRUE(whole) << width << " x " << height << " after move " << last;

        // The child changed the files behind this process's back, so they are read again before
        // the start size is put back for the next round.
        defaults.reopen(path);
        settings().setPopoverWidth(start.width());
        settings().setPopoverHeight(start.height());
    }
}
