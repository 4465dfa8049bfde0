/*
 * Checks which facts the inspector gives for different kinds of file system items, and how its
 * pane follows the selection. The fixture creates real items on disk; some tests read their
 * metadata directly, others pass their URLs to a shown pane and look at its name, facts and
 * thumbnail. Thumbnails arrive only when a test answers a request by its index and then runs the
 * clock, so late and missing answers can be staged. Line breaking and image fitting are tested
 * through static functions, without a pane.
 */
#include "InspectorPane.h"

#include "BrowserState.h"
#include "FileMetadata.h"
#include "QuickLookCoordinator.h"
#include "TestDir.h"
#include "ThumbnailView.h"
#include "TruncatedLabel.h"
#include "dragdrop/DragHostView.h"
#include "files/FileSystem.h"
#include "formats/ByteCountFormatter.h"
#include "formats/DateFormatter.h"
#include "testing/FakeThumbnailGenerator.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"
#include "windows/PreviewPanel.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::ManualClock;

namespace {

// Encodes a plain image in memory, so that a test file holds genuine PNG data from which its
// dimensions can be read.
QByteArray png(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// Keeps the order and any duplicates, so comparing the result checks the sequence of the facts and
// not just their presence.
QStringList labels(const QList<QPair<QString, QString>> &facts)
{
    QStringList list;
    for (const auto &fact : facts)
        list.append(fact.first);
    return list;
}

// Builds the expected text from the date on disk with the platform's formatter, so it holds in
// whatever locale and time zone the test runs. The path must exist and have a modification date,
// because both are dereferenced unchecked.
QString modifiedText(const QString &path)
{
    const auto values = platform::FileSystem::resourceValues(QUrl::fromLocalFile(path));
    return platform::DateFormatter::mediumDateShortTime(*values->contentModificationDate);
}

/// Items of every kind the inspector tells apart, in a real folder.
class InspectorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Encoded once: a photograph's size takes a while to compress.
        static const QByteArray photograph = png(QSize(4032, 3024));
        photo = dir.makeFile(QStringLiteral("photo.png"), photograph,
                             QDateTime(QDate(2023, 6, 1), QTime(9, 30), Qt::UTC));
        // 1234 bytes are shown as a whole "1 KB" in the size check below.
        text = dir.makeFile(QStringLiteral("notes.txt"), QByteArray(1234, 'x'));
        folder = dir.makeFolder(QStringLiteral("Reports"));
        package = dir.makeFolder(QStringLiteral("Tool.app"));
        dir.makeFile(QStringLiteral("Tool.app/Contents/Info.plist"), "<plist/>");
        // A named pipe with an image's extension. Opening a pipe to read blocks until a writer
        // comes, so code that went by the name and looked for dimensions would hang here; the
        // expected facts are just Kind and Modified.
        fifo = dir.path(QStringLiteral("pipe.png"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    }

    TestDir dir;
    QString photo;
    QString text;
    QString folder;
    QString package;
    QString fifo;
};

TEST_F(InspectorTest, TheFactsOfEachKindOfItemInTheirOrder)
{
    // Size is expected for regular files only, Dimensions for the image only, and a path that does
    // not exist yields an empty list.
    const struct
    {
        QString path;
        QStringList labels;
    } cases[] = {
        { photo, { "Kind", "Dimensions", "Size", "Modified" } },
        { text, { "Kind", "Size", "Modified" } },
        { folder, { "Kind", "Modified" } },
        { package, { "Kind", "Modified" } },
        { fifo, { "Kind", "Modified" } },
        { dir.path(QStringLiteral("gone")), {} },
    };
    for (const auto &row : cases) {
        const QUrl url = dir.url(QFileInfo(row.path).fileName());
        EXPECT_EQ(labels(InspectorPane::metadata(url)), row.labels) << row.path.toStdString();
    }

    const FileMetadata image(QUrl::fromLocalFile(photo));
    EXPECT_EQ(image.dimensions(), QStringLiteral("4032 × 3024"));
    // The compressed size depends on the PNG encoder, so the expected text is worked out from the
    // file itself.
    EXPECT_EQ(image.size(), platform::ByteCountFormatter::fileStyle(QFileInfo(photo).size()));
    EXPECT_EQ(image.modified(), modifiedText(photo));
    // Compared with the fixed date from SetUp() as well, because the check above takes its
    // expectation from the same disk that the metadata is read from.
    EXPECT_EQ(image.modified(), platform::DateFormatter::mediumDateShortTime(
                                        QDateTime(QDate(2023, 6, 1), QTime(9, 30), Qt::UTC)));
    EXPECT_EQ(FileMetadata(QUrl::fromLocalFile(text)).size(), QStringLiteral("1 KB"));
    EXPECT_TRUE(image.kind().has_value());
}

TEST_F(InspectorTest, ThePaneShowsNoSelectionOrTheItemsNameAndFacts)
{
    // The clock and the fake come before the pane, so they exist when it is built and outlive it.
    ManualClock clock;
    platform::FakeThumbnailGenerator generator;
    InspectorPane pane;
    pane.resize(InspectorPane::kWidth, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    EXPECT_TRUE(pane.showsNoSelection());
    EXPECT_EQ(pane.width(), 220);

    pane.setSelection(QUrl::fromLocalFile(photo));
    EXPECT_FALSE(pane.showsNoSelection());
    EXPECT_EQ(pane.name(), QStringLiteral("photo.png"));
    EXPECT_EQ(labels(pane.facts()), QStringList({ "Kind", "Dimensions", "Size", "Modified" }));
    EXPECT_EQ(pane.facts().at(1).second, QStringLiteral("4032 × 3024"));

    pane.setSelection(dir.url(QStringLiteral("Reports")));
    EXPECT_EQ(pane.name(), QStringLiteral("Reports"));
    EXPECT_EQ(labels(pane.facts()), QStringList({ "Kind", "Modified" }));

    // Removed before it is selected, so the name can come only from the URL.
    QFile::remove(text);
    pane.setSelection(QUrl::fromLocalFile(text));
    EXPECT_EQ(pane.name(), QStringLiteral("notes.txt")) << "a vanished item keeps its name";
    EXPECT_TRUE(pane.facts().isEmpty());

    pane.setSelection(std::nullopt);
    EXPECT_TRUE(pane.showsNoSelection());
    EXPECT_TRUE(pane.facts().isEmpty());
}

TEST_F(InspectorTest, ALongNameTakesThreeLinesAndLosesItsMiddle)
{
    const QString name = QStringLiteral("a-very-long-file-name-that-goes-on-and-on-and-on-and-on-"
                                        "and-on-and-on-and-on-and-on-and-on-and-on-and-on-and-on-"
                                        "and-on-and-on-and-on-and-on-until-the-end.tar.gz");
    QFont font;
    font.setPointSizeF(12);
    const QStringList lines = TruncatedLabel::lines(name, font, 196, 3);
    ASSERT_EQ(lines.size(), 3);
    // Joined without a separator, so that the checks of both ends do not depend on where the lines
    // break.
    const QString shown = lines.join(QString());
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-very-long")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("end.tar.gz")));
    EXPECT_TRUE(shown.contains(QStringLiteral("…")));
    // A name that fits gives one line and is not padded to three.
    EXPECT_EQ(TruncatedLabel::lines(QStringLiteral("short.txt"), font, 196, 3),
              QStringList{ QStringLiteral("short.txt") });
}

TEST_F(InspectorTest, TheThumbnailClicksIntoQuickLookOpensOnADoubleClickAndDragsAlone)
{
    ManualClock clock;
    platform::FakeThumbnailGenerator generator;
    platform::FakeWorkspace workspace;
    InspectorPane pane;
    pane.resize(InspectorPane::kWidth, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    const QUrl url = dir.url(QStringLiteral("Reports"));
    pane.setSelection(url);
    DragHostView *host = pane.thumbnailHost();
    EXPECT_EQ(host->dragList(), QList<QUrl>{ url });
    EXPECT_EQ(host->height(), 170);

    QuickLookCoordinator &quickLook = QuickLookCoordinator::shared();
    QTest::mouseClick(host, Qt::LeftButton);
    ASSERT_NE(quickLook.item(), nullptr);
    EXPECT_EQ(quickLook.item()->url(), url);
    EXPECT_TRUE(platform::PreviewPanel::shared()->isVisible());
    QTest::mouseClick(host, Qt::LeftButton);
    EXPECT_FALSE(platform::PreviewPanel::shared()->isVisible()) << "a second click hides it";

    workspace.clear();
    // The toolkit's double click: a press, a release, a double-click press
    // and its release.
    QTest::mouseClick(host, Qt::LeftButton);
    QTest::mouseDClick(host, Qt::LeftButton);
    QTest::mouseRelease(host, Qt::LeftButton);
    // The workspace may record other calls too, so only the opens are counted. Exactly one means
    // that the first click of the pair does not open the item by itself.
    std::vector<platform::FakeWorkspace::Record> opened;
    for (const auto &call : workspace.calls()) {
        if (call.call == platform::FakeWorkspace::Call::open)
            opened.push_back(call);
    }
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().urls, QList<QUrl>{ url })
            << "a folder is handed to the workspace, not navigated into";
    // The clicks above may have brought the shared panel back, so it is hidden for the next test.
    platform::PreviewPanel::shared()->orderOut();
}

TEST_F(InspectorTest, ALateThumbnailForAnEarlierItemNeverReplacesTheCurrentOne)
{
    ManualClock clock;
    platform::FakeThumbnailGenerator generator;
    InspectorPane pane;
    pane.resize(InspectorPane::kWidth, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.setSelection(QUrl::fromLocalFile(photo));
    // Selected before the first thumbnail has been answered, so request 0 belongs to the photo and
    // request 1 to the text file.
    pane.setSelection(QUrl::fromLocalFile(text));
    ASSERT_EQ(generator.requests().size(), 2u);
    EXPECT_EQ(generator.requests()[0].size, QSizeF(256, 256));
    EXPECT_EQ(generator.requests()[1].representationTypes, platform::ThumbnailRequest::Thumbnail);
    EXPECT_TRUE(generator.isCancelled(0)) << "the earlier request is withdrawn";

    QImage early(40, 40, QImage::Format_ARGB32);
    early.fill(Qt::red);
    // Stands for a result that was already under way when its request was cancelled. Red and blue
    // tell the two answers apart.
    generator.answer(0, early);
    clock.runPending();
    EXPECT_FALSE(pane.thumbnail()->image().has_value()) << "still waiting for its own";

    QImage own(32, 32, QImage::Format_ARGB32);
    own.fill(Qt::blue);
    generator.answer(1, own);
    clock.runPending();
    ASSERT_TRUE(pane.thumbnail()->image().has_value());
    EXPECT_EQ(pane.thumbnail()->image()->pixelColor(0, 0), QColor(Qt::blue));

    const QSizeF tile = pane.thumbnail()->size();
    // The smaller ratio wins so that the whole image fits. In a 196 × 170 tile, 184 / 32 = 5.75
    // and 158 / 32 = 4.9375, which makes the image 158 × 158.
    const qreal scale = std::min((tile.width() - 12) / 32, (tile.height() - 12) / 32);
    EXPECT_EQ(pane.thumbnail()->imageRect().size(), QSizeF(32 * scale, 32 * scale))
            << "a small thumbnail is scaled up to the tile less 12 points";
    EXPECT_GT(scale, 1);

    // Going through no selection and back must not bring the blue image along.
    pane.setSelection(std::nullopt);
    pane.setSelection(QUrl::fromLocalFile(photo));
    EXPECT_FALSE(pane.thumbnail()->image().has_value()) << "a new item starts afresh";
}

TEST_F(InspectorTest, AnItemWithoutAThumbnailShowsItsIconAt128Points)
{
    ManualClock clock;
    platform::FakeThumbnailGenerator generator;
    InspectorPane pane;
    pane.resize(InspectorPane::kWidth, 600);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.setSelection(QUrl::fromLocalFile(text));
    // An empty answer means that there is no thumbnail, and the pane falls back to the icon.
    generator.answer(0, std::nullopt);
    clock.runPending();
    ASSERT_TRUE(pane.thumbnail()->image().has_value());
    // Measured in points: on a display with a ratio of 2 the same icon has 256 × 256 pixels.
    EXPECT_EQ(pane.thumbnail()->image()->deviceIndependentSize(), QSizeF(128, 128));
}

TEST(ThumbnailView, FitsTheImageIntoTheTileLessItsMargins)
{
    // The tile loses 12 each way, so 196 × 170 leaves 184 × 158. For 256 × 128 the ratios are
    // 0.71875 and about 1.23; the smaller gives 184 × 92. For 100 × 400 they are 1.84 and 0.395,
    // which gives 39.5 × 158.
    const struct
    {
        QSizeF image;
        QSizeF tile;
        // An image with no width has no ratio to scale by and comes back unchanged. An 8 × 8 tile
        // is smaller than its margins, and 8 - 12 = -4 is taken as 0 rather than as a negative
        // size.
        QSizeF fitted;
    } cases[] = {
        { QSizeF(256, 128), QSizeF(196, 170), QSizeF(184, 92) },
        { QSizeF(100, 400), QSizeF(196, 170), QSizeF(39.5, 158) },
        { QSizeF(128, 128), QSizeF(196, 170), QSizeF(158, 158) },
        { QSizeF(0, 50), QSizeF(196, 170), QSizeF(0, 50) },
        { QSizeF(10, 10), QSizeF(8, 8), QSizeF(0, 0) },
    };
    // QSizeF compares with a small tolerance, so rounding in the scaled sizes does not fail a row.
    for (const auto &row : cases)
        EXPECT_EQ(ThumbnailView::fittedSize(row.image, row.tile), row.fitted);
}

} // namespace
