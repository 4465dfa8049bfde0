/*
 * Clicks an info button in a real window and checks the popover it opens, with thumbnails answered
 * by a fake generator and queued work released by a manual clock. The fixture prepares a folder, a
 * file and the window, and clickButton() both clicks and runs the clock, so a test can look at the
 * popover straight afterwards. The generator keeps its requests by index, which lets a test answer
 * an old one late. The last test builds the popover's content directly, without a button.
 */
#include "InfoButton.h"

#include "BrowserState.h"
#include "InfoPopoverContent.h"
#include "MiniThumbnail.h"
#include "QuickLookCoordinator.h"
#include "TestDir.h"
#include "WindowColors.h"
#include "dragdrop/DragHostView.h"
#include "testing/FakeThumbnailGenerator.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"
#include "windows/PreviewPanel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

#include <gtest/gtest.h>

using platform::ManualClock;

namespace {

/// A row stand-in with an info button at its end, shown in a window.
class InfoButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = dir.makeFolder(QStringLiteral("Reports"));
        file = dir.makeFile(QStringLiteral("notes.txt"), "twelve bytes");
        window.resize(300, 60);
        auto *layout = new QHBoxLayout(&window);
        // The stretch takes the spare width and pushes the button to the right end, which leaves
        // the point (10, 10) free for a click outside it.
        layout->addStretch(1);
        button = new InfoButton(dir.url(QStringLiteral("Reports")), false, &window);
        layout->addWidget(button);
        window.move(40, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void clickButton()
    {
        // The click goes to the window handle, so the button's centre has to be mapped into window
        // coordinates first.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                          button->mapTo(&window, button->rect().center()));
        clock.runPending();
    }

    // Members are destroyed in reverse order, so the window goes first and takes its child button
    // with it while the generator and the clock still exist.
    ManualClock clock;
    platform::FakeThumbnailGenerator generator;
    TestDir dir;
    QString folder;
    QString file;
    QWidget window;
    InfoButton *button{ nullptr };
};

TEST_F(InfoButtonTest, ItsSymbolIsWhiteOnASelectedRow)
{
    EXPECT_EQ(button->symbolColor(), WindowColors::secondary(button->palette()));
    button->setSelected(true);
    EXPECT_EQ(button->symbolColor(), WindowColors::withAlpha(Qt::white, 0.9));
}

TEST_F(InfoButtonTest, AClickOpensThePopoverBesideItAndLeavesTheSelection)
{
    BrowserState state(dir.url());
    state.selectSingle(dir.url(QStringLiteral("notes.txt")));
    clickButton();
    ASSERT_TRUE(button->isShowing());
    platform::Popover *popover = button->popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    EXPECT_EQ(popover->shownEdge(), platform::Popover::Edge::right);
    // The popover starts exactly at the button's right edge, with no gap between them.
    EXPECT_EQ(popover->geometry().left(), button->mapToGlobal(QPoint(button->width(), 0)).x());
    EXPECT_EQ(state.selection(), dir.url(QStringLiteral("notes.txt")));
    EXPECT_EQ(state.selectedURLs().size(), 1);

    InfoPopoverContent *content = button->content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->width(), 240);
    EXPECT_EQ(content->thumbnail()->size(), QSize(200, 140));
    EXPECT_EQ(content->name(), QStringLiteral("Reports"));
    QStringList labels;
    for (const auto &fact : content->facts())
        labels.append(fact.first);
    EXPECT_EQ(labels, QStringList({ QStringLiteral("Kind"), QStringLiteral("Modified") }))
            << "a folder has no size and no dimensions";
    ASSERT_EQ(generator.requests().size(), 1u);
    // The request is 20 larger each way than the 200 × 140 tile.
    EXPECT_EQ(generator.requests()[0].size, QSizeF(220, 160));
    EXPECT_EQ(generator.requests()[0].representationTypes, platform::ThumbnailRequest::Thumbnail);
}

TEST_F(InfoButtonTest, AClickOutsideClosesItAndTheNextOpeningStartsAfresh)
{
    clickButton();
    platform::Popover *popover = button->popover();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover));
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popover->isShown(); }));
    EXPECT_FALSE(button->isShowing());
    EXPECT_TRUE(generator.isCancelled(0)) << "the thumbnail is not wanted any more";

    // Answering the cancelled request shows that a late result does not turn up in the next
    // popover, which makes a second request of its own.
    generator.answer(0, QImage(10, 10, QImage::Format_ARGB32));
    clock.runPending();
    clickButton();
    ASSERT_TRUE(button->isShowing());
    ASSERT_NE(button->content(), nullptr);
    EXPECT_FALSE(button->content()->thumbnail()->image().has_value())
            << "a new tile, waiting for its own answer";
    EXPECT_EQ(generator.requests().size(), 2u);
}

TEST_F(InfoButtonTest, TheThumbnailShowsQuickLookAndOpensOnADoubleClick)
{
    platform::FakeWorkspace workspace;
    clickButton();
    DragHostView *host = button->content()->thumbnailHost();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(button->popover()));
    EXPECT_EQ(host->dragList(), QList<QUrl>{ dir.url(QStringLiteral("Reports")) });
    QTest::mouseClick(host, Qt::LeftButton);
    ASSERT_NE(QuickLookCoordinator::shared().item(), nullptr);
    EXPECT_EQ(QuickLookCoordinator::shared().item()->url(), dir.url(QStringLiteral("Reports")))
            << "the item need not be selected";
    QTest::mouseClick(host, Qt::LeftButton);

    // Forgets earlier calls, so that an open found below comes from the clicks that follow.
    workspace.clear();
    QTest::mouseClick(host, Qt::LeftButton);
    QTest::mouseDClick(host, Qt::LeftButton);
    QTest::mouseRelease(host, Qt::LeftButton);
    bool opened = false;
    for (const auto &call : workspace.calls())
        opened = opened
                 || (call.call == platform::FakeWorkspace::Call::open
                     && call.urls == QList<QUrl>{ dir.url(QStringLiteral("Reports")) });
    EXPECT_TRUE(opened);
    // The preview panel is shared, so it is put away before the next test.
    platform::PreviewPanel::shared()->orderOut();
}

TEST(InfoPopoverContent, AFileShowsItsKindSizeAndDate)
{
    TestDir dir;
    dir.makeFile(QStringLiteral("notes.txt"), "twelve bytes");
    // Declared before the content, so the fake is in place from the content's construction to its
    // destruction.
    platform::FakeThumbnailGenerator generator;
    InfoPopoverContent content(dir.url(QStringLiteral("notes.txt")));
    QStringList labels;
    for (const auto &fact : content.facts())
        labels.append(fact.first);
    EXPECT_EQ(labels, QStringList({ QStringLiteral("Kind"), QStringLiteral("Size"),
                                    QStringLiteral("Modified") }));
    // The file holds 6 + 1 + 5 = 12 characters, one byte each; index 1 is Size in the order
    // checked above.
    EXPECT_EQ(content.facts().at(1).second, QStringLiteral("12 bytes"));
}

} // namespace
