/*
 * Checks what the preview panel shows for text, images, folders, pipes and missing files, and that
 * late results of background decoding are dropped. A test puts an item into the data source and
 * calls reloadData, after which text or an icon is there at once while an image arrives later from
 * a worker. Tests of late results wait for the workers, then process events and run the clock's
 * pending work, since an answer may still be on its way to the main thread. The pipe fixture can
 * also occupy the whole pool, which fixes the moment at which decoding may begin.
 */
#include "windows/PreviewPanel.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "testing/ManualClock.h"

#include "core/BackgroundWork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QThreadPool>
#include <QWindow>

#include <gtest/gtest.h>

#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        // The prefix sets the title apart from the bare file name, so a test can tell that the
        // panel took it from the item.
        return QStringLiteral("title of ") + m_url.fileName();
    }

private:
    QUrl m_url;
};

// Holds at most one item; a null item stands for an empty list.
class Source final : public platform::PreviewPanelDataSource
{
public:
    int numberOfPreviewItems(const PreviewPanel &) const override { return item ? 1 : 0; }
    const platform::PreviewItem *previewItem(const PreviewPanel &, int) const override
    {
        // The index is ignored as there is at most one item. The source keeps ownership, so the
        // pointer is good until the item is replaced or reset.
        return item.get();
    }

    std::unique_ptr<Item> item;
};

class PreviewPanelTest : public testing::Test
{
protected:
    PreviewPanelTest() { panel.setDataSource(&source); }

    /// A picture saved in the test folder; its path, empty when it could
    /// not be saved.
    QString savedPicture(const QString &name)
    {
        QImage picture(300, 200, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const auto path = dir.path(name);
        return picture.save(path) ? path : QString();
    }

    void preview(const QString &path)
    {
        // The former item is destroyed here, before the panel is told to reload, so the panel must
        // not count on it between the two calls.
        source.item = std::make_unique<Item>(QUrl::fromLocalFile(path));
        panel.reloadData();
    }

    platform::ManualClock clock;
    TestDir dir;
    Source source;
    // Declared after the source and the folder, so it is destroyed before them and its data source
    // pointer stays valid to the end.
    PreviewPanel panel;
};

/// Named pipes where files are previewed. Each is opened for writing when
/// the test ends, so that a reader that did wait on one is let go.
class PreviewPanelPipes : public PreviewPanelTest
{
protected:
    QString makeFifo(const QString &path)
    {
        // A fifo cannot be made over an existing file: the path has to be free, or this fails.
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        m_fifos << path;
        return path;
    }

    ~PreviewPanelPipes() override
    {
        for (const auto &path : m_fifos) {
            // With O_NONBLOCK, opening for writing fails at once if nobody reads, so the
            // destructor cannot hang here. If a reader is waiting, the open succeeds and lets it
            // go on, and the close then gives it the end of the file.
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
        // Held workers have to be released before the wait, which could not succeed while they
        // still block. The panel and folder of the base class are still alive at this point.
        releaseWorkers();
        EXPECT_TRUE(platform::BackgroundWork::waitForDone(5000));
    }

    /// Keeps every worker of the background pool busy until released, so
    /// that work started meanwhile waits for a worker.
    void holdWorkers()
    {
        // One blocking job for each thread the pool may have leaves no worker free.
        const int count = platform::BackgroundWork::pool().maxThreadCount();
        // Shared with the jobs, which can still hold it after this function has returned.
        auto started = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < count; ++i) {
            platform::BackgroundWork::run(
                    &m_owner,
                    [started, release = m_release](const platform::CancellationToken &) {
                        // Counted before blocking, so that the count tells how many workers are
                        // taken.
                        ++*started;
                        release.wait();
                    },
                    {}, platform::BackgroundWork::high);
        }
        // Returning earlier could leave a worker free to start the very work that the test wants
        // to keep waiting.
        ASSERT_TRUE(clock.runUntil([&] { return *started == count; }));
    }
    void releaseWorkers()
    {
        // A promise takes a value once and throws the second time. The flag lets a test release
        // early and the destructor call this again.
        if (!m_released) {
            m_released = true;
            m_releaser.set_value();
        }
    }

private:
    QStringList m_fifos;
    QObject m_owner;
    std::promise<void> m_releaser;
    // Made from m_releaser, so it has to be declared after it. Every job waits on its own copy.
    std::shared_future<void> m_release{ m_releaser.get_future().share() };
    bool m_released{ false };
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
    // Each x is one byte and one character, so the text's length equals the byte limit, a third of
    // the file.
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
    // Both pictures look the same, so the URL is what shows that the second one won.
    EXPECT_EQ(panel.shownURL(), QUrl::fromLocalFile(second));

    // An image answer that arrives after another item was chosen changes
    // nothing.
    preview(first);
    preview(dir.makeFile("plain.txt", "text"));
    // Without letting the workers finish and their answers be delivered, the check below could
    // pass merely because the stale image had not arrived yet.
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(5000));
    QCoreApplication::processEvents();
    clock.runPending();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::text);
}

TEST_F(PreviewPanelPipes, APipeInPlaceOfAFileIsNeverWaitedOn)
{
    // Named like text, like an image and like nothing: each gets the icon at
    // once, without a writer ever coming.
    for (const char *name : { "notes.txt", "photo.png", "pipe" }) {
        SCOPED_TRACE(name);
        preview(makeFifo(dir.path(QString::fromUtf8(name))));
        EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
        EXPECT_EQ(panel.shownURL(), QUrl::fromLocalFile(dir.path(QString::fromUtf8(name))));
    }
}

TEST_F(PreviewPanelPipes, AnImageSwappedForAPipeBeforeItIsDecodedGivesNoImage)
{
    const auto path = savedPicture("photo.png");
    ASSERT_FALSE(path.isEmpty());

    // The order matters: with all workers taken, preview can do no more than queue the decoding,
    // so the file is sure to be swapped before a worker opens it.
    holdWorkers();
    preview(path);
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon) << "the decoding waits for a worker";
    // Removed first, because mkfifo refuses a path that exists.
    ASSERT_TRUE(QFile::remove(path));
    makeFifo(path);
    releaseWorkers();
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(5000)) << "a worker waits on the pipe";
    QCoreApplication::processEvents();
    clock.runPending();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
    EXPECT_EQ(panel.shownURL(), QUrl::fromLocalFile(path));
}

TEST_F(PreviewPanelPipes, ADecodingIsDroppedWithItsItemOrItsPanel)
{
    const auto path = savedPicture("photo.png");
    ASSERT_FALSE(path.isEmpty());

    // Another item chosen while the image waits for a worker: the decoding
    // never starts, and nothing arrives.
    holdWorkers();
    preview(path);
    source.item.reset();
    panel.reloadData();
    // A second panel queues a decoding of the same image and is destroyed while that still waits,
    // which covers the case of a result with no panel left to take it.
    auto gone = std::make_unique<PreviewPanel>();
    gone->setDataSource(&source);
    source.item = std::make_unique<Item>(QUrl::fromLocalFile(path));
    gone->reloadData();
    gone.reset();
    releaseWorkers();
    ASSERT_TRUE(platform::BackgroundWork::waitForDone(5000));
    QCoreApplication::processEvents();
    clock.runPending();
    // The source has an item again, but this panel last reloaded while there was none, so it still
    // shows nothing.
    EXPECT_EQ(panel.content(), PreviewPanel::Content::none);

    // Left alone, the same image does arrive.
    panel.reloadData();
    ASSERT_TRUE(clock.runUntil([&] { return panel.content() == PreviewPanel::Content::image; }));
}

TEST_F(PreviewPanelTest, ShowsAnIconForEverythingElseAndNothingWithoutAnItem)
{
    // The length is given because the data begins with a zero byte, at which a plain string
    // literal would end.
    preview(dir.makeFile("data.bin", QByteArray("\x00\x01\x02\xff", 4)));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
    preview(dir.makeFolder("Folder"));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);
    // The name alone would suggest text; as there is no such file, the icon is shown.
    preview(dir.path("missing.txt"));
    EXPECT_EQ(panel.content(), PreviewPanel::Content::icon);

    source.item.reset();
    panel.reloadData();
    EXPECT_EQ(panel.content(), PreviewPanel::Content::none);
    EXPECT_FALSE(panel.shownURL());
    // A panel without a data source behaves like one whose source is empty.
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
    // The panel stays a window of its own instead of becoming a child widget, which Qt would
    // delete together with the parent.
    EXPECT_TRUE(panel.isWindow());

    parent.reset();
    // The panel forgets a destroyed parent and does not keep a dangling pointer.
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

TEST(PreviewPanelShared, WhatOneTestCaseShowedIsGoneInTheNext)
{
    TestDir dir;
    Source source;
    // The shared panel outlasts a single use, so what is set here could leak into later tests; the
    // source itself is local to this one.
    source.item = std::make_unique<Item>(
            QUrl::fromLocalFile(dir.makeFile(QStringLiteral("note.txt"), "hello")));
    PreviewPanel *panel = PreviewPanel::shared();
    panel->setDataSource(&source);
    panel->reloadData();
    panel->makeKeyAndOrderFront();
    ASSERT_TRUE(panel->isVisible());

    // Ends this case and starts the next, as the test main does.
    TestEnvironment::endTest();
    TestEnvironment::beginTest();

    // Asked for again, so that no pointer from before the end of the case is used.
    panel = PreviewPanel::shared();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->dataSource(), nullptr);
    EXPECT_EQ(panel->shownURL(), std::nullopt);
}
