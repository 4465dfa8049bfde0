#include "windows/PreviewPanel.h"
#include "TestDir.h"
#include "testing/ManualClock.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

using platform::PreviewPanel;

namespace {

class Item final : public platform::PreviewItem
{
public:
    explicit Item(const QUrl &url)
        : m_url(url)
    {}
    QUrl previewItemURL() const override { return m_url; }
    QString previewItemTitle() const override
    {
        return QStringLiteral("title of ") + m_url.fileName();
    }

private:
    QUrl m_url;
};

class Source final : public platform::PreviewPanelDataSource
{
public:
    int numberOfPreviewItems(const PreviewPanel &) const override { return item ? 1 : 0; }
    const platform::PreviewItem *previewItem(const PreviewPanel &, int) const override
    {
        return item.get();
    }

    std::unique_ptr<Item> item;
};

class PreviewPanelTest : public testing::Test
{
protected:
    PreviewPanelTest() { panel.setDataSource(&source); }

    void preview(const QString &path)
    {
        source.item = std::make_unique<Item>(QUrl::fromLocalFile(path));
        panel.reloadData();
    }

    platform::ManualClock clock;
    TestDir dir;
    Source source;
    PreviewPanel panel;
};

} // namespace

TEST_F(PreviewPanelTest, ShowsTheFirstPartOfATextFile)
{
    preview(dir.makeFile("notes.txt", "hello\nworld\n"));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::text);
    EXPECT_EQ(panel.shownText(), "hello\nworld\n");
    EXPECT_EQ(panel.windowTitle(), "title of notes.txt");

    preview(dir.makeFile("long.log", QByteArray(PreviewPanel::maximumTextBytes * 3, 'x')));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::text);
    EXPECT_EQ(panel.shownText().size(), PreviewPanel::maximumTextBytes);
}

TEST_F(PreviewPanelTest, DecodesImagesOffTheMainThreadAndDropsStaleOnes)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const auto first = dir.path("first.png");
    const auto second = dir.path("second.png");
    ASSERT_TRUE(picture.save(first));
    ASSERT_TRUE(picture.save(second));

    preview(first);
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon) << "the icon stands in meanwhile";
    preview(second);
    ASSERT_TRUE(clock.runUntil([&] { return panel.content() == PreviewPanel::Content::image; }));
    EXPECT_EQ(panel.shownURL(), QUrl::fromLocalFile(second));

    // An image answer that arrives after another item was chosen changes
    // nothing.
    preview(first);
    preview(dir.makeFile("plain.txt", "text"));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    clock.runPending();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::text);
}

TEST_F(PreviewPanelTest, ShowsAnIconForEverythingElseAndNothingWithoutAnItem)
{
    preview(dir.makeFile("data.bin", QByteArray("\x00\x01\x02\xff", 4)));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
    preview(dir.makeFolder("Folder"));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
    preview(dir.path("missing.txt"));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);

    source.item.reset();
    panel.reloadData();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::none);
    EXPECT_FALSE(panel.shownURL());
    panel.setDataSource(nullptr);
    panel.reloadData();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::none);
}

TEST_F(PreviewPanelTest, StaysAboveItsParentWindowWithoutBelongingToIt)
{
    auto parent = std::make_unique<QWidget>();
    panel.setParentWindow(parent.get());
    EXPECT_EQ(panel.parentWindow(), parent.get());
    EXPECT_EQ(panel.windowHandle()->transientParent(), parent->windowHandle());
    EXPECT_TRUE(panel.isWindow());

    parent.reset();
    EXPECT_EQ(panel.parentWindow(), nullptr);
    panel.makeKeyAndOrderFront();
    EXPECT_TRUE(panel.isVisible()) << "the panel outlives its parent";
    panel.orderOut();
    EXPECT_FALSE(panel.isVisible());
}

TEST(PreviewPanelShared, IsOneFloatingPanel)
{
    auto *panel = PreviewPanel::shared();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(PreviewPanel::shared(), panel);
    EXPECT_TRUE(panel->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
