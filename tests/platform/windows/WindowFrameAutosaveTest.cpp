/*
 * Tests that a window's frame is written to the defaults and comes back, moved onto a screen where
 * it has to be. The placing is checked on plain rectangles, without any window. The other tests
 * share a manual clock, a defaults store and a window, and attach an autosave object to the window
 * under the name "Panel". Moves reach the store only after a delay on that clock, while hiding the
 * window or ending the autosave writes the frame at once.
 */
#include "windows/WindowFrameAutosave.h"
#include "settings/UserDefaults.h"
#include "testing/ManualClock.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using platform::WindowFrameAutosave;

namespace {

struct ScreenCase
{
    const char *name;
    QRect frame;
    QRect restored;
};

TEST(WindowFrameAutosave, AFrameOffEveryScreenComesBackOntoOne)
{
    // A primary screen with a panel along its top, and a second one to its
    // right.
    const QList<QRect> screens{ QRect(0, 30, 1440, 870), QRect(1440, 0, 1920, 1080) };
    // A frame with enough of its title on screen is kept, even across two screens. Otherwise it is
    // moved just far enough to fit: x 4000 becomes 1440 - 720 = 720 on the primary screen, and x
    // 3300 becomes 1440 + 1920 - 720 = 2640 on the second. A frame too large for its screen takes
    // the screen's whole rectangle. The last row lies mostly beside the second screen's left part,
    // so it goes there, with y = 1080 - 460 = 620.
    const ScreenCase cases[]{
        { "on the primary screen", QRect(100, 100, 720, 460), QRect(100, 100, 720, 460) },
        { "on the second screen", QRect(2000, 200, 720, 460), QRect(2000, 200, 720, 460) },
        { "across both", QRect(1000, 300, 720, 460), QRect(1000, 300, 720, 460) },
        { "hanging off the bottom with its title on screen", QRect(100, 700, 720, 460),
          QRect(100, 700, 720, 460) },
        { "title under the top panel", QRect(100, 10, 720, 460), QRect(100, 30, 720, 460) },
        { "on a screen that is gone", QRect(4000, 100, 720, 460), QRect(720, 100, 720, 460) },
        { "mostly on the gone screen, partly on the second", QRect(3300, 500, 720, 460),
          QRect(2640, 500, 720, 460) },
        { "larger than the screen it lands on", QRect(-3000, 0, 2000, 1200),
          QRect(0, 30, 1440, 870) },
        { "only a sliver of its title on screen", QRect(1410, 1060, 720, 460),
          QRect(1440, 620, 720, 460) },
    };
    for (const ScreenCase &test : cases)
        EXPECT_EQ(WindowFrameAutosave::ontoScreens(test.frame, screens), test.restored)
                << test.name;
}

class WindowFrameAutosaveTest : public testing::Test
{
protected:
    // The autosave is not handed this clock, yet its delay passes only as the tests advance it.
    platform::ManualClock m_clock;
    // Shared by the autosave objects of one test, which is how a second window finds the first
    // one's frame.
    platform::UserDefaults m_defaults;
    QWidget m_window{ nullptr, Qt::Window | Qt::FramelessWindowHint };
};

TEST_F(WindowFrameAutosaveTest, TheFrameIsWrittenWhenTheWindowRestsAndWhenItHides)
{
    WindowFrameAutosave autosave(&m_window, QStringLiteral("Panel"), m_defaults);
    EXPECT_FALSE(autosave.restore());
    m_window.setGeometry(100, 120, 500, 400);
    m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));

    // A drag moves the window many times; the frame is written once it rests.
    for (int step = 1; step <= 5; ++step) {
        m_window.move(100 + step * 10, 120);
        // Less than the save delay, so the next move comes before the frame is written. The check
        // after the loop needs kSaveDelayMs to be above 100.
        m_clock.advance(100ms);
    }
    EXPECT_EQ(autosave.savedFrame(), std::nullopt);
    m_clock.advance(std::chrono::milliseconds(WindowFrameAutosave::kSaveDelayMs));
    // The last step left x at 100 + 5 * 10 = 150; none of the positions before it was stored.
    EXPECT_EQ(autosave.savedFrame(), QRect(150, 120, 500, 400));
    EXPECT_TRUE(m_defaults.contains(QStringLiteral("windowFrame Panel")));

    m_window.resize(600, 420);
    m_window.hide();
    // The clock has not moved since the resize, so hiding alone wrote the new size.
    EXPECT_EQ(autosave.savedFrame(), QRect(150, 120, 600, 420));
}

TEST_F(WindowFrameAutosaveTest, ANewWindowOfTheNameTakesTheSavedFrame)
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Taken from the real screen's available area, so that restoring has no reason to move the
    // frame.
    const QRect saved(available.left() + 40, available.top() + 60, 640, 480);
    {
        QWidget first(nullptr, Qt::Window | Qt::FramelessWindowHint);
        // Declared after the window and so destroyed before it, while the window's geometry can
        // still be read.
        WindowFrameAutosave autosave(&first, QStringLiteral("Panel"), m_defaults);
        first.setGeometry(saved);
        first.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
        // The clock is not advanced after this move, so the new position has to be written when
        // the block ends.
        first.move(saved.topLeft() + QPoint(10, 0));
    }
    // Destroyed before the save fell due, the window still left its frame.
    WindowFrameAutosave autosave(&m_window, QStringLiteral("Panel"), m_defaults);
    // Below the saved 640 by 480, so it matters only for the 100 by 100 frame stored further down.
    m_window.setMinimumSize(300, 300);
    ASSERT_TRUE(autosave.restore());
    EXPECT_EQ(m_window.geometry(), saved.translated(10, 0));

    // A saved frame smaller than the window may be is made large enough.
    ASSERT_TRUE(m_defaults.set(QStringLiteral("windowFrame Panel"),
                               QVariantMap{ { QStringLiteral("x"), saved.x() },
                                            { QStringLiteral("y"), saved.y() },
                                            { QStringLiteral("width"), 100 },
                                            { QStringLiteral("height"), 100 } }));
    ASSERT_TRUE(autosave.restore());
    EXPECT_EQ(m_window.size(), QSize(300, 300));
}

TEST_F(WindowFrameAutosaveTest, AnythingElseUnderTheKeyIsNoFrame)
{
    WindowFrameAutosave autosave(&m_window, QStringLiteral("Panel"), m_defaults);
    // A string, a map without a size, and a map with a width of zero.
    const QVariant values[]{
        QVariant(QStringLiteral("{{0, 0}, {720, 460}}")),
        QVariant(QVariantMap{ { QStringLiteral("x"), 1 }, { QStringLiteral("y"), 2 } }),
        QVariant(QVariantMap{ { QStringLiteral("x"), 1 },
                              { QStringLiteral("y"), 2 },
                              { QStringLiteral("width"), 0 },
                              { QStringLiteral("height"), 400 } }),
    };
    for (const QVariant &value : values) {
        ASSERT_TRUE(m_defaults.set(QStringLiteral("windowFrame Panel"), value));
        EXPECT_EQ(autosave.savedFrame(), std::nullopt);
        EXPECT_FALSE(autosave.restore());
    }
}

} // namespace
