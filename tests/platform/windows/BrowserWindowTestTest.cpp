/*
 * Checks which windows pass BrowserWindowTest, which goes by the window's class name, and how
 * applicationWindows orders widgets. The order is compared with Qt's own window list.
 */
#include "windows/BrowserWindowTest.h"
#include "TestWindows.h"
#include "windows/ApplicationWindows.h"
#include "windows/PreviewPanel.h"

#include <QGuiApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using platform::BrowserWindowTest;

TEST(BrowserWindowTest, OnlyWindowsNamedPopoverPass)
{
    // The temporary unique_ptr lives to the end of the full expression, so the raw pointer stays
    // valid during the call.
    EXPECT_TRUE(BrowserWindowTest::passes(std::make_unique<TestPopoverWindow>().get()));
    EXPECT_FALSE(BrowserWindowTest::passes(std::make_unique<TestpopoverWindow>().get()))
            << "the name is matched case-sensitively";
    EXPECT_FALSE(BrowserWindowTest::passes(std::make_unique<QWidget>().get()));
    EXPECT_FALSE(BrowserWindowTest::passes(nullptr));
}

TEST(BrowserWindowTest, PreviewPanelFails)
{
    platform::PreviewPanel panel;
    EXPECT_FALSE(BrowserWindowTest::passes(&panel));
    EXPECT_FALSE(BrowserWindowTest::passes(platform::PreviewPanel::shared()));
}

TEST(ApplicationWindows, FollowTheApplicationsWindowList)
{
    TestPopoverWindow first;
    QWidget second;
    QWidget withoutWindow;
    // Asking for winId creates the native window; withoutWindow is left without one on purpose.
    first.winId();
    second.winId();

    const auto windows = platform::applicationWindows();
    const auto order = QGuiApplication::allWindows();
    ASSERT_TRUE(windows.contains(&first));
    ASSERT_TRUE(windows.contains(&second));
    // Compares relative order, so the test holds whichever of the two Qt lists first.
    EXPECT_EQ(windows.indexOf(&first) < windows.indexOf(&second),
              order.indexOf(first.windowHandle()) < order.indexOf(second.windowHandle()));
    EXPECT_GT(windows.indexOf(&withoutWindow), windows.indexOf(&first));
    EXPECT_GT(windows.indexOf(&withoutWindow), windows.indexOf(&second));
}
