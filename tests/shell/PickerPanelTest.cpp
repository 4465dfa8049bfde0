#include "PickerPanel.h"
#include "windows/BrowserWindowTest.h"

#include <gtest/gtest.h>

namespace {

class CustomisedPanel : public PickerPanel
{
    Q_OBJECT
};

} // namespace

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

#include "PickerPanelTest.moc"
