/*
 * Sends made-up drag events to a listing widget and checks how its drop target answers: whether a
 * drag is accepted, which operation the cursor shows, whether the ring lights and where a drop
 * goes. The import is replaced by a function that records its arguments and gives the answer the
 * test has chosen. An enter event starts each drag, and a leave or a drop ends it together with
 * the ring. Rows for subfolders share a targeting flag with the listing, which keeps the ring on
 * while the drag is over them.
 */
#include "dragdrop/FileDropModifier.h"
#include "DragEvents.h"
#include "QtPrinters.h"
#include "SmartFolders.h"
#include "desktop/Keyboard.h"
#include "dragdrop/DropHighlight.h"
#include "dragdrop/RawDropNSView.h"
#include "dragdrop/SpringLoadModifier.h"
#include "testing/FakeKeyboard.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::FakeKeyboard;
using platform::ModifierFlag::command;

namespace {

// Keeps the formats by value, since the pasteboard data belongs to the sender of the event and the
// recorder has no say in how long it lives.
struct RoutedDrop
{
    QStringList formats;
    QUrl folder;
};

/// A shown listing widget with a drop target for a folder, whose drops are
/// recorded instead of imported.
class FileDropModifierTest : public testing::Test
{
protected:
    // Has to run before events are sent to the listing. The optional flag is shared with folder
    // rows; without it the modifier is used by itself.
    void attach(const QUrl &destination, TargetingFlag *external = nullptr)
    {
        m_listing.resize(200, 120);
        m_modifier = new FileDropModifier(&m_listing, destination, external);
        // The result is read at each drop, not here, so a test can change it after attaching.
        m_modifier->setRouteDrop([this](const QMimeData *data, const QUrl &folder) {
            routed.push_back({ data->formats(), folder });
            return m_routeResult;
        });
        m_listing.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_listing));
    }

    /// The proposed operation reads the modifiers; an earlier test's
    /// synthesized Control click must not leave them held.
    FakeKeyboard m_keyboard{ 0 };
    QWidget m_listing;
    // Null until attach has run; the test that loops over two drops uses this to attach just once.
    FileDropModifier *m_modifier{ nullptr };
    bool m_routeResult{ true };
    std::vector<RoutedDrop> routed;
    std::unique_ptr<QMimeData> m_files{ fileDrag({ QUrl::fromLocalFile("/srv/a.txt") }) };
    const QUrl m_folder{ "file:///srv/dest/" };
};

} // namespace

TEST_F(FileDropModifierTest, ADragOverTheListingLightsTheRingUntilItLeaves)
{
    attach(m_folder);
    EXPECT_FALSE(m_modifier->isTargeted());
    EXPECT_TRUE(sendDragEnter(&m_listing, m_files.get()).accepted);
    EXPECT_TRUE(m_modifier->isTargeted());
    EXPECT_EQ(m_modifier->highlight()->ringOpacity(), 1.0);
    EXPECT_TRUE(m_modifier->highlight()->isVisible());
    EXPECT_TRUE(sendDragMove(&m_listing, m_files.get()).accepted);
    sendDragLeave(&m_listing);
    EXPECT_FALSE(m_modifier->isTargeted());
    EXPECT_EQ(m_modifier->highlight()->ringOpacity(), 0.0);
    // Nothing waits between the leave event and this check, so the ring has to vanish in one step
    // instead of fading.
    EXPECT_FALSE(m_modifier->highlight()->isVisible());
    EXPECT_TRUE(routed.empty());
}

TEST_F(FileDropModifierTest, TheRingIsDrawnOverTheContentInTheAccentColour)
{
    attach(m_folder);
    // Created after the modifier, this child is stacked above the siblings that already exist. The
    // ring has to come out in front of it all the same.
    auto *content = new QWidget(&m_listing);
    content->setAutoFillBackground(true);
    content->setGeometry(m_listing.rect());
    content->show();
    // One pixel in from the left at half height, (1, 60) in a listing of 200 by 120, which falls
    // on the ring and stays clear of its corners.
    const QPoint edge(1, m_listing.height() / 2);
    const QColor accent = m_listing.palette().color(QPalette::Highlight);
    // Taken before the drag, so that the colour found later can only have come from the ring.
    EXPECT_NE(m_listing.grab().toImage().pixelColor(edge), accent);
    sendDragEnter(&m_listing, m_files.get());
    EXPECT_EQ(m_listing.grab().toImage().pixelColor(edge), accent);
    // The middle must not have the full accent colour, or the ring would be hiding the content.
    EXPECT_NE(m_listing.grab().toImage().pixelColor(m_listing.rect().center()), accent);
}

TEST_F(FileDropModifierTest, ADropGoesToTheImportAndEndsTheRing)
{
    // The second pass sends its drop to the same modifier, so a refused import is also a check
    // that the first drop left it ready for another.
    for (bool taken : { true, false }) {
        // Emptied so that the size check below counts the drops of this pass alone.
        routed.clear();
        m_routeResult = taken;
        if (!m_modifier)
            attach(m_folder);
        sendDragEnter(&m_listing, m_files.get());
        const DragAnswer answer = sendDrop(&m_listing, m_files.get());
        EXPECT_EQ(answer.accepted, taken);
        ASSERT_EQ(routed.size(), 1u);
        EXPECT_EQ(routed[0].folder, m_folder);
        EXPECT_EQ(routed[0].formats, QStringList{ "text/uri-list" });
        EXPECT_FALSE(m_modifier->isTargeted());
    }
}

TEST_F(FileDropModifierTest, OnlyFoldersOnDiskAreTargets)
{
    // The last URL differs from the valid target only by its missing slash: a file URL counts as a
    // folder by its form, and the disk is not asked.
    for (const QUrl &place : { SmartFolders::recents(), QUrl("quaddle:///recents/"),
                               QUrl("file:///srv/a.txt"), QUrl("file:///srv/dest") }) {
        SCOPED_TRACE(place.toString().toStdString());
        EXPECT_FALSE(FileDropModifier::isTarget(place));
        QWidget listing;
        // Declared after the widget it watches, so it is destroyed first.
        FileDropModifier modifier(&listing, place);
        bool called = false;
        // The assignment is also the returned value, so a drop that wrongly came through would be
        // both recorded and accepted.
        modifier.setRouteDrop([&](const QMimeData *, const QUrl &) { return called = true; });
        // The cursor still shows the operation, but nothing lights up or lands.
        const DragAnswer enter = sendDragEnter(&listing, m_files.get());
        EXPECT_TRUE(enter.accepted);
        EXPECT_EQ(enter.action, Qt::MoveAction);
        EXPECT_FALSE(modifier.isTargeted());
        EXPECT_FALSE(sendDrop(&listing, m_files.get()).accepted);
        EXPECT_FALSE(called);
    }
    // The root is just a slash, which is enough to end as a folder URL does.
    EXPECT_TRUE(FileDropModifier::isTarget(QUrl("file:///")));
    EXPECT_TRUE(FileDropModifier::isTarget(m_folder));
}

TEST_F(FileDropModifierTest, TheProposedOperationFollowsCommandForFilesOnly)
{
    attach(m_folder);
    auto text = std::make_unique<QMimeData>();
    text->setText("hello");
    auto image = std::make_unique<QMimeData>();
    image->setData("image/png", "png");
    auto pdf = std::make_unique<QMimeData>();
    pdf->setData("application/pdf", "%PDF");
    auto link = fileDrag({ QUrl("https://example.com/a.zip") });
    // One local file among the URLs is enough for the whole drag to count as files, so the link
    // beside it does not turn the move into a copy.
    auto mixed = fileDrag({ QUrl("https://example.com/"), QUrl::fromLocalFile("/srv/b") });
    // Borrows its data; the owners above live until the end of the test.
    struct Case
    {
        const char *name;
        const QMimeData *data;
        quint64 flags;
        Qt::DropAction expected;
    };
    const Case cases[] = {
        { "files", m_files.get(), 0, Qt::MoveAction },
        { "files with Command", m_files.get(), command, Qt::CopyAction },
        { "files with Shift", m_files.get(), platform::ModifierFlag::shift, Qt::MoveAction },
        { "a link and a file", mixed.get(), 0, Qt::MoveAction },
        { "text", text.get(), 0, Qt::CopyAction },
        { "an image", image.get(), 0, Qt::CopyAction },
        { "PDF only", pdf.get(), 0, Qt::CopyAction },
        { "a web link", link.get(), 0, Qt::CopyAction },
        { "a web link with Command", link.get(), command, Qt::CopyAction },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes the place of the fixture's keyboard for this pass, so each row is judged under its
        // own flags.
        FakeKeyboard keyboard(c.flags);
        // The rule is asked directly first and then through enter, move and drop, which all have
        // to give the same answer.
        EXPECT_EQ(RawDropNSView::proposedOperation(c.data), c.expected);
        const DragAnswer enter = sendDragEnter(&m_listing, c.data);
        EXPECT_TRUE(enter.accepted);
        EXPECT_EQ(enter.action, c.expected);
        EXPECT_EQ(sendDragMove(&m_listing, c.data).action, c.expected);
        EXPECT_EQ(sendDrop(&m_listing, c.data).action, c.expected);
    }
    // Command released before the drop: the drop moves.
    FakeKeyboard keyboard(command);
    // The flags are read anew at each event. Had the answer to enter been kept, the drop below
    // would still copy.
    EXPECT_EQ(sendDragEnter(&m_listing, m_files.get()).action, Qt::CopyAction);
    EXPECT_EQ(sendDragMove(&m_listing, m_files.get()).action, Qt::CopyAction);
    keyboard.setModifierFlags(0);
    EXPECT_EQ(sendDrop(&m_listing, m_files.get()).action, Qt::MoveAction);
}

TEST_F(FileDropModifierTest, ADragWithoutDataIsNotOffered)
{
    attach(m_folder);
    // It holds no formats at all. A PDF, by contrast, is offered even though it is shown as a
    // copy.
    QMimeData empty;
    EXPECT_FALSE(sendDragEnter(&m_listing, &empty).accepted);
    EXPECT_FALSE(m_modifier->isTargeted());
    const QStringList expected{ "public.file-url",
                                "public.url",
                                "public.png",
                                "public.tiff",
                                "com.adobe.pdf",
                                "public.rtf",
                                "public.html",
                                "public.utf8-plain-text",
                                "public.utf8-plain-text",
                                "public.image",
                                "public.jpeg",
                                "public.gif",
                                "public.heic",
                                "public.url",
                                "public.data",
                                "public.item" };
    // The lists are compared entry by entry, so the order counts and so do the repeats: the URL
    // and plain text types each stand there twice.
    EXPECT_EQ(RawDropNSView::registeredTypes(), expected);
}

TEST_F(FileDropModifierTest, FolderRowsKeepTheListingsRingOn)
{
    TargetingFlag flag;
    attach(m_folder, &flag);
    auto *row = new QWidget(&m_listing);
    // Covers the top quarter of the listing, as a row of a folder would.
    row->setGeometry(0, 0, 200, 30);
    row->show();
    SpringLoadModifier spring(row, QUrl("file:///srv/dest/Sub/"), &flag, false, [] {});

    // Qt tells the widget the drag leaves before the one it enters.
    sendDragEnter(&m_listing, m_files.get());
    EXPECT_TRUE(flag.value());
    // Between these two events no widget has the drag. The flag is checked only after the row has
    // taken over, when it must be on again.
    sendDragLeave(&m_listing);
    sendDragEnter(row, m_files.get());
    EXPECT_TRUE(flag.value());
    EXPECT_TRUE(m_modifier->isTargeted());
    EXPECT_EQ(m_modifier->highlight()->ringOpacity(), 1.0);
    // The way back has the same gap: the row lets go before the listing is entered.
    sendDragLeave(row);
    sendDragEnter(&m_listing, m_files.get());
    EXPECT_TRUE(flag.value());
    // No enter follows this time, so the drag has really gone and both the flag and the ring must
    // go off.
    sendDragLeave(&m_listing);
    EXPECT_FALSE(flag.value());
    EXPECT_EQ(m_modifier->highlight()->ringOpacity(), 0.0);
}

TEST_F(FileDropModifierTest, AModifierThatGoesTakesItsDropTargetAndRingAlong)
{
    attach(m_folder);
    sendDragEnter(&m_listing, m_files.get());
    // Turns null by itself when the highlight is destroyed, which makes it possible to check that
    // the ring went with the modifier.
    QPointer<DropHighlight> ring = m_modifier->highlight();
    delete m_modifier;
    m_modifier = nullptr;
    EXPECT_TRUE(ring.isNull());

    // The listing lives on; a later drag must not call into the modifier.
    EXPECT_FALSE(sendDragEnter(&m_listing, m_files.get()).accepted);
    EXPECT_FALSE(sendDrop(&m_listing, m_files.get()).accepted);
    EXPECT_TRUE(routed.empty());
}
