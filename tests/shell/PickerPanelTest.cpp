/*
 * Exercises the floating picker panel as a real window: its flags, saved frame, size limits, title
 * row, dragging and the way a press ends text editing. The fixture gives each test its own
 * settings, defaults and manual clock, and makePanel() builds a panel on them. A saved frame has
 * to be stored before the panel is made, because the constructor already applies it. The panel's
 * width in turn drives the layout mode in the settings, which is where the tests read it.
 */
#include "PickerPanel.h"
#include "AppSettings.h"
#include "PanelTitleRow.h"
#include "settings/UserDefaults.h"
#include "testing/FakeLoginItemService.h"
#include "testing/ManualClock.h"
#include "windows/BrowserWindowTest.h"
#include "windows/Screen.h"
#include "windows/WindowFrameAutosave.h"
#include "windows/WindowHints.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Q_OBJECT gives the subclass a meta-object and class name of its own, so the window test meets a
// class that isn't PickerPanel itself. As the class is declared in a .cpp file, the .moc include
// at the end is needed for it to link.
class CustomisedPanel : public PickerPanel
{
    Q_OBJECT
};

TEST(PickerPanel, PassesTheBrowserWindowTestAsDoItsSubclasses)
{
    PickerPanel panel;
    CustomisedPanel customised;
    EXPECT_TRUE(platform::BrowserWindowTest::passes(&panel));
    EXPECT_TRUE(platform::BrowserWindowTest::passes(&customised));
}

TEST(PickerPanel, IsAFramelessFloatingToolWindow)
{
    PickerPanel panel;
    EXPECT_TRUE(panel.isWindow());
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

class PickerPanelTest : public testing::Test
{
protected:
    std::unique_ptr<PickerPanel> makePanel()
    {
        return std::make_unique<PickerPanel>(m_settings, m_defaults);
    }

    // Stores a frame in the form the panel reads back, under the key made from its autosave name.
    // Call it before makePanel(). The ASSERT only leaves this helper: when the write fails, the
    // calling test is marked as failed but still runs on.
    void saveFrame(const QRect &frame)
    {
        ASSERT_TRUE(m_defaults.set(
                platform::WindowFrameAutosave::userDefaultsKey(PickerPanel::autosaveName),
                QVariantMap{ { QStringLiteral("x"), frame.x() },
                             { QStringLiteral("y"), frame.y() },
                             { QStringLiteral("width"), frame.width() },
                             { QStringLiteral("height"), frame.height() } }));
    }

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    platform::ManualClock m_clock;
    platform::UserDefaults m_defaults;
    platform::FakeLoginItemService m_loginItem;
    // Built from m_defaults and m_loginItem, so it must stay declared after them: members are
    // constructed in this order and destroyed in reverse.
    AppSettings m_settings{ m_defaults, m_loginItem };
};

TEST_F(PickerPanelTest, WithoutASavedFrameItStartsAtItsFirstSizeAtTheOrigin)
{
    const auto panel = makePanel();
    EXPECT_EQ(panel->size(), QSize(720, 460));
    // The origin of the main screen, counted from its bottom left.
    EXPECT_EQ(platform::Screen::toYUp(QRectF(panel->geometry())).topLeft(), QPointF(0, 0));
    // The height limit leaves 1000 points for the content and adds the title row on top of that.
    EXPECT_EQ(panel->minimumSize(), QSize(280, 300));
    EXPECT_EQ(panel->maximumSize(), QSize(1400, 1000 + PanelTitleRow::kHeight));
    EXPECT_FALSE(m_settings.miniMode());
}

TEST_F(PickerPanelTest, TakesTheFrameSavedUnderItsNameAndItsLayoutModeAtOnce)
{
    // 480 wide is below both 516, where the mini mode ends, and 700, where the search field comes
    // back, so both settings must be on.
    const QRect saved(available().left() + 30, available().top() + 40, 480, 380);
    saveFrame(saved);
    const auto panel = makePanel();
    EXPECT_EQ(panel->geometry(), saved);
    // Narrower than the mini browser's threshold before it is ever shown.
    EXPECT_TRUE(m_settings.miniMode());
    EXPECT_TRUE(m_settings.searchHidden());
}

TEST_F(PickerPanelTest, AFrameLeftOnAScreenThatIsGoneComesBackOntoOne)
{
    // Far beyond the primary screen's right edge. Only the position may be corrected; the saved
    // 600 x 400 has to survive.
    saveFrame(QRect(available().right() + 5000, 200, 600, 400));
    const auto panel = makePanel();
    EXPECT_TRUE(available().contains(panel->geometry())) << panel->geometry().x();
    EXPECT_EQ(panel->size(), QSize(600, 400));
}

TEST_F(PickerPanelTest, KeepsItsFrameUnderItsNameAsItIsMovedAndResized)
{
    const auto panel = makePanel();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const QRect moved(available().left() + 50, available().top() + 60, 800, 500);
    panel->setGeometry(moved);
    // The clock is manual, so a save that waits for a timer happens only when time is moved on
    // here. A second WindowFrameAutosave with the same name and defaults then reads the frame
    // back.
    m_clock.advance(1s);
    EXPECT_EQ(platform::WindowFrameAutosave(panel.get(), PickerPanel::autosaveName, m_defaults)
                      .savedFrame(),
              moved);
}

TEST_F(PickerPanelTest, ResizingFollowsTheLayoutModeThresholds)
{
    const auto panel = makePanel();
    panel->show();
    // The widths sit on either side of each threshold: mini mode holds below 516 and the search is
    // hidden below 700, with 516 and 700 themselves on the wide side. The final 300 goes back down
    // from 700, so both settings must also switch on again. The three arrays are read by the same
    // index.
    const int widths[]{ 515, 516, 699, 700, 300 };
    const bool mini[]{ true, false, false, false, true };
    const bool hidden[]{ true, true, true, false, true };
    for (std::size_t i = 0; i < std::size(widths); ++i) {
        panel->resize(widths[i], 400);
        EXPECT_EQ(m_settings.miniMode(), mini[i]) << widths[i];
        EXPECT_EQ(m_settings.searchHidden(), hidden[i]) << widths[i];
    }
}

TEST_F(PickerPanelTest, ItsTitleRowCarriesTheAccessoryAndTheContentLiesBelow)
{
    const auto panel = makePanel();
    auto *content = new QWidget;
    panel->setContentView(content);
    auto *accessory = new QPushButton(QStringLiteral("Menu"));
    accessory->setFixedSize(60, 22);
    panel->setTitlebarAccessory(accessory);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));

    EXPECT_EQ(panel->titleRow()->geometry(), QRect(0, 0, 720, PanelTitleRow::kHeight));
    EXPECT_EQ(content->geometry(),
              QRect(0, PanelTitleRow::kHeight, 720, 460 - PanelTitleRow::kHeight));
    // The accessory's own position is relative to its parent, so it is mapped into the row before
    // comparing.
    const QRect inRow(accessory->mapTo(panel->titleRow(), QPoint(0, 0)), accessory->size());
    // QRect::right() is x + width - 1, hence the - 1 for an accessory flush with the row's right
    // end.
    EXPECT_EQ(inRow.right(), panel->titleRow()->width() - 1);
    EXPECT_EQ(inRow.top(), (PanelTitleRow::kHeight - accessory->height()) / 2);
    EXPECT_EQ(panel->titlebarAccessory(), accessory);

    // A layout of the caller's own lies below the row too.
    PickerPanel other(m_settings, m_defaults);
    auto *layout = new QVBoxLayout(&other);
    // With the layout's own margins at zero, the field's offset can only come from the room the
    // panel keeps for its title row.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *field = new QLineEdit;
    layout->addWidget(field, 0, Qt::AlignTop);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(field->y(), PanelTitleRow::kHeight);
}

TEST_F(PickerPanelTest, FloatsOnEveryDesktopAndItsCloseButtonOrdersItOut)
{
    const auto panel = makePanel();
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    EXPECT_TRUE(platform::WindowHints::isOnAllDesktops(panel.get()));
    QTest::mouseClick(panel->titleRow()->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(panel->isVisible());
    // Closing merely hides the panel, so the same object can be brought to the front again.
    panel->makeKeyAndOrderFront();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(PickerPanelTest, ItIsMovedByItsTitleRow)
{
    const auto panel = makePanel();
    panel->setGeometry(available().left() + 100, available().top() + 100, 720, 460);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    const QPoint start = panel->geometry().topLeft();
    QWindow *window = panel->windowHandle();
    const QPoint grip(300, PanelTitleRow::kHeight / 2);
    QTest::mousePress(window, Qt::LeftButton, {}, grip);
    QTest::mouseMove(window, grip + QPoint(40, 30));
    // The release is at the grip again because positions are relative to the window: once the
    // window has moved by (40, 30), the pointer is back over the same spot of the row.
    QTest::mouseRelease(window, Qt::LeftButton, {}, grip);
    EXPECT_EQ(panel->geometry().topLeft(), start + QPoint(40, 30));
}

// Each click goes to the window at a mapped point, so Qt looks up the widget under it as it would
// for a real press. The focus is set anew before the last click because the one on the caption has
// already ended the editing.
TEST_F(PickerPanelTest, APressOutsideTheFieldBeingEditedEndsTheEditingAndStillActs)
{
    const auto panel = makePanel();
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *field = new QLineEdit;
    auto *caption = new QLabel(QStringLiteral("Takes no focus"));
    auto *button = new QPushButton(QStringLiteral("Act"));
    layout->addWidget(field);
    layout->addWidget(caption);
    layout->addWidget(button);
    panel->setContentView(content);
    panel->makeKeyAndOrderFront();
    // A widget reports hasFocus() only while its window is active, so the focus checks mean
    // nothing before this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QWindow *window = panel->windowHandle();
    auto pointOf
            = [&](QWidget *widget) { return widget->mapTo(panel.get(), widget->rect().center()); };

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Inside the field, nothing changes.
    QTest::mouseClick(window, Qt::LeftButton, {}, pointOf(field));
    EXPECT_TRUE(field->hasFocus());
    // Secondary presses never end the editing here.
    QTest::mouseClick(window, Qt::RightButton, {}, pointOf(caption));
    EXPECT_TRUE(field->hasFocus());
    // A press elsewhere ends it, also on what takes no focus itself...
    QTest::mouseClick(window, Qt::LeftButton, {}, pointOf(caption));
    EXPECT_FALSE(field->hasFocus());
    // ...and the press still reaches what it hit.
    field->setFocus();
    QTest::mouseClick(window, Qt::LeftButton, {}, pointOf(button));
    EXPECT_FALSE(field->hasFocus());
    // Exactly one: the press that ends the editing is neither swallowed nor delivered twice, and
    // the earlier clicks were not on the button.
    EXPECT_EQ(clicks, 1);
}

} // namespace

#include "PickerPanelTest.moc"
