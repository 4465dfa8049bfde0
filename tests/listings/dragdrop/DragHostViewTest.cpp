/*
 * Drives a DragHostView with mouse events, a context-menu event and direct calls, and checks what
 * it reports to its owner, what it hands to the drag session and what it posts when the drag ends.
 * A press becomes a drag once the pointer has moved far enough, or else a click on release, but
 * not both. The fixture's owner functions log into events, while a fake session keeps the drags
 * and sets their result. Tests of the drag's end install a manual clock first, since the
 * completion is queued while the folder change is posted at once.
 */
#include "FolderDidChange.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"
#include "TestDir.h"
#include "TestEnvironment.h"
#include "core/NotificationCenter.h"
#include "desktop/DragSession.h"
#include "desktop/Keyboard.h"
#include "desktop/PasteboardTypes.h"
#include "desktop/Workspace.h"
#include "dragdrop/FileDragHost.h"
#include "dragdrop/InAppDropLatch.h"
#include "testing/FakeDragSession.h"
#include "testing/FakeWorkspace.h"
#include "testing/ManualClock.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::FakeDragSession;
using platform::FakeWorkspace;
using platform::ModifierFlag::command;
using platform::ModifierFlag::shift;

namespace {

/// A shown window with one host view over a label, and a log of what the
/// view reported to its owner.
class DragHostViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The user's file manager, which the menu names.
        writeFile(TestEnvironment::configHome() + "/mimeapps.list",
                  "[Default Applications]\ninode/directory=nemo.desktop;\n");
        // The mimeapps.list written above points to this entry by its file name, and the entry's
        // Name is what appears in "Reveal in Nemo".
        writeFile(TestEnvironment::dataHome() + "/applications/nemo.desktop",
                  "[Desktop Entry]\nType=Application\nName=Nemo\nExec=nemo %U\n");
        InAppDropLatch::setArmed(false);
        m_window.resize(200, 100);
        m_host = FileDragHost(
                         m_url,
                         [this](quint64 flags) {
                             events << QStringLiteral("click:%1").arg(flags, 0, 16);
                         },
                         [this] { events << QStringLiteral("double"); })
                         .makeView(new QLabel(QStringLiteral("item")), &m_window);
        m_host->setGeometry(10, 10, 120, 40);
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    }

    static void writeFile(const QString &path, const QByteArray &contents)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(m_host, Qt::LeftButton, {}, from);
        QTest::mouseMove(m_host, to);
        QTest::mouseRelease(m_host, Qt::LeftButton, {}, to);
    }

    QUrl m_url{ QUrl::fromLocalFile(QStringLiteral("/srv/items/c.txt")) };
    QWidget m_window;
    DragHostView *m_host{ nullptr };
    QStringList events;
};

/// Records the two notifications a drag's end can post, in order.
class NotificationLog
{
public:
    NotificationLog()
    {
        auto &center = platform::NotificationCenter::defaultCenter();
        for (const QString &name : { quaddleFolderDidChange(), fileDragDidComplete() }) {
            m_tokens.push_back(center.addObserver(name, [this](const platform::Notification &n) {
                // The completion has an empty object, so its entry ends in the space, which is why
                // the tests expect fileDragDidComplete() + " ".
                entries << n.name + QLatin1Char(' ') + n.object.toUrl().toString();
            }));
        }
    }
    QStringList entries;

private:
    // Declared after entries, so the tokens are destroyed before the list their callbacks write
    // to.
    std::vector<platform::ObserverToken> m_tokens;
};

QStringList titles(const QMenu &menu)
{
    QStringList result;
    for (const QAction *action : menu.actions())
        result << (action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

QUrl file(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral("/srv/items/") + QLatin1String(name));
}

} // namespace

TEST_F(DragHostViewTest, MovingMoreThanThreePointsStartsADragAndReportsNoClick)
{
    struct Case
    {
        QPoint move;
        bool drags;
    };
    // The distance is measured in a straight line and must exceed 3. A move of (2, 2) is about
    // 2.83 and stays a click, though its sides add up to 4; (3, 1) is about 3.16 and drags, though
    // neither side exceeds 3. Negative moves count by their size.
    const Case cases[] = {
        { { 2, 0 }, false }, { { 3, 0 }, false }, { { 2, 2 }, false },  { { 0, -3 }, false },
        { { 4, 0 }, true },  { { 3, 1 }, true },  { { -2, -3 }, true },
    };
    for (const Case &c : cases) {
        FakeDragSession session;
        events.clear();
        const QPoint start(40, 20);
        drag(start, start + c.move);
        SCOPED_TRACE(testing::Message() << c.move.x() << "," << c.move.y());
        EXPECT_EQ(session.drags().size(), c.drags ? 1u : 0u);
        EXPECT_EQ(events, c.drags ? QStringList() : QStringList{ "click:0" });
    }
}

TEST_F(DragHostViewTest, ADragStartsOncePerPress)
{
    FakeDragSession session;
    QTest::mousePress(m_host, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(m_host, QPoint(25, 20));
    // The first move, of 5 points, already started the drag; this longer one belongs to the same
    // press and must not start a second.
    QTest::mouseMove(m_host, QPoint(60, 30));
    QTest::mouseRelease(m_host, Qt::LeftButton, {}, QPoint(60, 30));
    EXPECT_EQ(session.drags().size(), 1u);
    EXPECT_TRUE(events.isEmpty());

    // The next press starts afresh.
    drag(QPoint(20, 20), QPoint(30, 20));
    EXPECT_EQ(session.drags().size(), 2u);
}

TEST_F(DragHostViewTest, ClicksReportTheModifierFlagsOfTheRelease)
{
    // ControlModifier maps to the command flag, and combined modifiers arrive or-ed into one
    // value.
    const std::pair<Qt::KeyboardModifiers, quint64> cases[] = {
        { Qt::NoModifier, 0 },
        { Qt::ControlModifier, command },
        { Qt::ShiftModifier, shift },
        { Qt::ControlModifier | Qt::ShiftModifier, command | shift },
    };
    for (const auto &[modifiers, flags] : cases) {
        events.clear();
        QTest::mouseClick(m_host, Qt::LeftButton, modifiers, QPoint(30, 20));
        EXPECT_EQ(events, QStringList{ QStringLiteral("click:%1").arg(flags, 0, 16) });
    }
}

TEST_F(DragHostViewTest, ADoubleClickReportsAClickThenADoubleClick)
{
    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseDClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseRelease(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(events, (QStringList{ "click:0", "double" }));

    // The next click, after the double-click interval, is a single click again.
    events.clear();
    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(events, QStringList{ "click:0" });
}

TEST_F(DragHostViewTest, ATripleClickReportsAClickAndTwoDoubleClicks)
{
    const QPointF at(30, 20);
    auto send = [&](QEvent::Type type, quint64 time) {
        const Qt::MouseButtons held
                = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, m_host->mapToGlobal(at), Qt::LeftButton, held, {});
        // Explicit timestamps keep the presses 100 ms apart however slowly the test runs.
        event.setTimestamp(time);
        QApplication::sendEvent(m_host, &event);
    };
    send(QEvent::MouseButtonPress, 1000);
    send(QEvent::MouseButtonRelease, 1050);
    send(QEvent::MouseButtonDblClick, 1100);
    send(QEvent::MouseButtonRelease, 1150);
    // Qt delivers the third press of a quick series as an ordinary press. The view has to
    // recognise it as a continuation, 100 ms after the double click, and report it as double
    // rather than as a new click.
    send(QEvent::MouseButtonPress, 1200);
    send(QEvent::MouseButtonRelease, 1250);
    EXPECT_EQ(events, (QStringList{ "click:0", "double", "double" }));
}

TEST_F(DragHostViewTest, TheContentNeverTakesTheMouse)
{
    // A button would take every press it gets.
    auto *content = new QPushButton(QStringLiteral("item"));
    m_host->setHostingView(content);
    EXPECT_EQ(content->parentWidget(), m_host);
    // The hit test finds the view and not the button inside it, so the press below cannot be
    // swallowed by the content.
    EXPECT_EQ(m_window.childAt(m_host->geometry().center()), m_host);
    // Through the window, as the platform delivers it.
    QTest::mouseClick(m_window.windowHandle(), Qt::LeftButton, {}, m_host->geometry().center());
    EXPECT_EQ(events, QStringList{ "click:0" });
}

TEST_F(DragHostViewTest, WithoutAUrlNothingIsReportedOrDragged)
{
    FakeDragSession session;
    // A null URL turns the view off as a whole: no click, no drag and no menu.
    m_host->setUrl(std::nullopt);
    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    drag(QPoint(20, 20), QPoint(40, 20));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(session.drags().empty());
    EXPECT_EQ(m_host->menu(), nullptr);
}

TEST_F(DragHostViewTest, TheDragListPutsTheItemFirst)
{
    const QUrl a = file("a"), b = file("b"), c = m_url, d = file("d"), e = file("e");
    struct Case
    {
        QList<QUrl> owner;
        QList<QUrl> dragged;
    };
    // The dragged item moves to the front and the others keep their order: c in a, b, c, d, e
    // gives c, a, b, d, e. An empty owner list falls back to the item alone, and a list without
    // the item is used as it stands.
    const Case cases[] = {
        { {}, { c } },
        { { a, b, c, d, e }, { c, a, b, d, e } },
        { { c, a }, { c, a } },
        { { a, b }, { a, b } }, // the item is not in the owner's list
    };
    for (const Case &test : cases) {
        FakeDragSession session;
        m_host->setUrlsForDrag([&] { return test.owner; });
        EXPECT_EQ(m_host->dragList(), test.dragged);
        drag(QPoint(20, 20), QPoint(30, 20));
        ASSERT_EQ(session.drags().size(), 1u);
        EXPECT_EQ(session.drags()[0].urls, test.dragged);
    }
}

TEST_F(DragHostViewTest, ThePasteboardCarriesUrlsAndPathsInOrder)
{
    const QList<QUrl> urls{ QUrl::fromLocalFile("/srv/it ems/ä #1.txt"),
                            QUrl("file:///srv/Folder/"), QUrl("file:///") };
    const std::unique_ptr<QMimeData> data = DragHostView::dragData(urls);
    EXPECT_EQ(data->formats(), (QStringList{ "text/uri-list", "application/x-quaddle-filenames" }));
    EXPECT_EQ(data->urls(), urls);
    const QJsonArray paths = QJsonDocument::fromJson(data->data(platform::PasteboardTypes::mimeType(
                                                             platform::PasteboardType::filenames)))
                                     .array();
    // Paths are decoded and lose a trailing slash, except for the root, which would otherwise be
    // empty. The URLs above keep theirs.
    EXPECT_EQ(paths, (QJsonArray{ "/srv/it ems/ä #1.txt", "/srv/Folder", "/" }));
}

TEST_F(DragHostViewTest, TheDragImageStacksTheIconsUnderThePointer)
{
    FakeDragSession session;
    m_host->setUrlsForDrag([] { return QList<QUrl>{ file("a"), file("b"), file("c.txt") }; });
    drag(QPoint(20, 20), QPoint(30, 20));
    ASSERT_EQ(session.drags().size(), 1u);
    const auto &started = session.drags()[0];
    // One icon is 48 points wide and each further one adds 4, so three give 48 + 2 * 4 = 56.
    EXPECT_EQ(started.image.deviceIndependentSize().toSize(), QSize(56, 56));
    // Half of one 48-point icon, not half of the stack, which would be 28.
    EXPECT_EQ(started.hotSpot, QPoint(24, 24));
    EXPECT_EQ(started.offered, Qt::CopyAction | Qt::MoveAction);

    // At a device pixel ratio of 2 the 48-point icon takes 96 real pixels.
    EXPECT_EQ(DragHostView::dragImage({ file("a") }, 2.0).size(), QSize(96, 96));
    // A drag of many items still carries them all, under a bounded image.
    const QList<QUrl> many(500, file("x"));
    // Each stacked icon after the first adds one step, and the count stops at kMaxDragImages, so
    // 500 items give the same size as that many.
    const int side = DragHostView::kDragImageSize
                     + DragHostView::kDragImageStep * (DragHostView::kMaxDragImages - 1);
    EXPECT_EQ(DragHostView::dragImage(many, 1.0).size(), QSize(side, side));
}

TEST_F(DragHostViewTest, ADragIntoTheApplicationPostsNoCompletion)
{
    platform::ManualClock clock;
    NotificationLog log;
    FakeDragSession session(Qt::MoveAction);
    // The drop import arms the latch while the drag is still running.
    session.setDuringDrag([](const QMimeData &) { InAppDropLatch::setArmed(true); });
    drag(QPoint(20, 20), QPoint(30, 20));
    // The folder change is posted before the queue runs, since the move took the file out of
    // /srv/items/. Running the queue must then add nothing, because the armed latch marks the drop
    // as one inside the application.
    EXPECT_EQ(log.entries, QStringList{ quaddleFolderDidChange() + " file:///srv/items/" });
    clock.runPending();
    EXPECT_EQ(log.entries, QStringList{ quaddleFolderDidChange() + " file:///srv/items/" });
    EXPECT_FALSE(InAppDropLatch::armed());
}

TEST_F(DragHostViewTest, ADragOutOfTheApplicationPostsTheCompletion)
{
    const std::pair<Qt::DropAction, QStringList> cases[] = {
        { Qt::MoveAction,
          { quaddleFolderDidChange() + " file:///srv/items/", fileDragDidComplete() + " " } },
        { Qt::CopyAction, { fileDragDidComplete() + " " } },
    };
    for (const auto &[operation, expected] : cases) {
        platform::ManualClock clock;
        NotificationLog log;
        FakeDragSession session(operation);
        // A drop from another application's drag may have left the latch set.
        InAppDropLatch::setArmed(true);
        // The latch is armed before the press, and the completion still comes: starting a drag has
        // to clear it, or the leftover would be read as a drop inside the application.
        drag(QPoint(20, 20), QPoint(30, 20));
        // Before the queue runs only the completion is outstanding: one entry of two is there for
        // a move, none of one for a copy.
        EXPECT_EQ(log.entries.size(), expected.size() - 1) << "the completion waits a turn";
        clock.runPending();
        EXPECT_EQ(log.entries, expected);
        EXPECT_FALSE(InAppDropLatch::armed());
    }
}

TEST_F(DragHostViewTest, ADragWithoutAnOperationPostsNothingAndLeavesTheLatch)
{
    platform::ManualClock clock;
    NotificationLog log;
    FakeDragSession session(Qt::IgnoreAction);
    session.setDuringDrag([](const QMimeData &) { InAppDropLatch::setArmed(true); });
    drag(QPoint(20, 20), QPoint(30, 20));
    clock.runPending();
    EXPECT_TRUE(log.entries.isEmpty());
    // With no operation the end of the drag leaves the latch alone, unlike a copy or a move, which
    // clear it.
    EXPECT_TRUE(InAppDropLatch::armed());

    // A moved folder announces the folder that held it.
    DragHostView::draggingSessionEnded(QUrl("file:///srv/items/Sub/"), Qt::MoveAction);
    // The trailing slash is not taken for an empty last name: the parent of /srv/items/Sub/ is
    // /srv/items/.
    EXPECT_EQ(log.entries, QStringList{ quaddleFolderDidChange() + " file:///srv/items/" });
}

TEST_F(DragHostViewTest, TheMenuHoldsTheThreeItemsThenTheOwnersExtras)
{
    std::unique_ptr<QMenu> menu = m_host->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), (QStringList{ "Reveal in Nemo", "Copy Path", "Open Terminal Here" }));

    QObject owner;
    QPointer<QAction> owned = new QAction(QStringLiteral("Owned"), &owner);
    QPointer<QAction> loose;
    int triggered = 0;
    m_host->setExtraMenuItems([&] {
        loose = new QAction(QStringLiteral("New Folder"));
        QObject::connect(loose, &QAction::triggered, [&triggered] { ++triggered; });
        return QList<QAction *>{ owned, loose };
    });
    // The owner's function is called while the menu is built, so loose is set only from here on.
    // The assignment also deletes the earlier menu.
    menu = m_host->menu();
    EXPECT_EQ(titles(*menu), (QStringList{ "Reveal in Nemo", "Copy Path", "Open Terminal Here",
                                           "---", "Owned", "New Folder" }));
    loose->trigger();
    EXPECT_EQ(triggered, 1);
    // Deletes the parentless action with the menu, while the one that has a parent stays with its
    // owner.
    menu.reset();
    EXPECT_TRUE(loose.isNull()) << "the menu owns the extra items it was handed";
    EXPECT_FALSE(owned.isNull());
}

TEST_F(DragHostViewTest, WithoutAFileManagerTheMenuRevealsInFiles)
{
    ASSERT_TRUE(QFile::remove(TestEnvironment::configHome() + "/mimeapps.list"));
    // No system folders either, whatever this machine has installed.
    QStringList shown;
    {
        const ScopedEnvironmentVariable configDirs(
                "XDG_CONFIG_DIRS", QFile::encodeName(TestEnvironment::home() + "/etc"));
        const ScopedEnvironmentVariable dataDirs(
                "XDG_DATA_DIRS", QFile::encodeName(TestEnvironment::home() + "/usr"));
        // The file manager's name is looked up while the menu is built, so the titles have to be
        // read before the variables are restored.
        shown = titles(*m_host->menu());
    }
    EXPECT_EQ(shown, (QStringList{ "Reveal in Files", "Copy Path", "Open Terminal Here" }));
}

TEST_F(DragHostViewTest, ASecondaryClickShowsTheMenu)
{
    const QPoint at(30, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, m_host->mapToGlobal(at));
    // Returns with the menu still open, so the view must show it without a nested event loop;
    // otherwise the lines below would not run until it was closed.
    QApplication::sendEvent(m_host, &event);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titles(*menu), (QStringList{ "Reveal in Nemo", "Copy Path", "Open Terminal Here" }));
    QPointer<QMenu> guard(menu);
    menu->close();
    // The closed menu is deleted through the event loop, so the wait is needed to see it go.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));
}

TEST_F(DragHostViewTest, MenuActionsRevealCopyAndOpenTheTerminal)
{
    TestDir dir;
    dir.makeFile("docs/report.txt");
    const QUrl report = dir.url("docs/report.txt");
    const QUrl docs = dir.url("docs/");
    FakeWorkspace workspace;
    using Call = FakeWorkspace::Call;

    m_host->setUrl(report);
    m_host->revealInFinder();
    m_host->openTerminalHere();
    m_host->setUrl(docs);
    m_host->openTerminalHere();
    m_host->setUrl(dir.url("gone.txt"));
    m_host->openTerminalHere();
    // A terminal opens in the folder that holds the file, so report.txt gives docs. A folder gives
    // itself, and a path that does not exist gives its parent, here the test folder.
    const std::vector<FakeWorkspace::Record> expected{
        { Call::activateFileViewerSelecting, { report } },
        { Call::openInTerminal, { docs } },
        { Call::openInTerminal, { docs } },
        { Call::openInTerminal, { dir.url() } },
    };
    EXPECT_EQ(workspace.calls(), expected);

    // Fills the clipboard with other formats first, to prove that copyPath replaces the contents
    // and does not leave the URL or the image behind. The clipboard takes ownership of old.
    auto *old = new QMimeData;
    old->setUrls({ report });
    old->setData("image/png", "png");
    QGuiApplication::clipboard()->setMimeData(old);
    m_host->setUrl(docs);
    m_host->copyPath();
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QStringList formats = copied->formats();
    formats.sort();
    EXPECT_EQ(formats, (QStringList{ "text/plain", "text/plain;charset=utf-8" }));
    EXPECT_EQ(copied->text(), dir.path("docs"));

    m_host->setUrl(std::nullopt);
    workspace.clear();
    m_host->revealInFinder();
    m_host->openTerminalHere();
    m_host->copyPath();
    EXPECT_TRUE(workspace.calls().empty());
    // With a null URL the actions do nothing, and the clipboard keeps the path copied before.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), dir.path("docs"));
}

TEST_F(DragHostViewTest, UpdatingTheHostSwapsTheOwnersFunctionsAndContent)
{
    QStringList calls;
    // This click function takes no flags, so the Control click below reaches it as a plain click.
    const FileDragHost next(
            file("next"), [&] { calls << "plain click"; }, [&] { calls << "next double"; });
    auto *content = new QLabel(QStringLiteral("next"));
    QPointer<QWidget> previous = m_host->hostingView();
    next.updateView(m_host, content);

    EXPECT_EQ(m_host->url(), file("next"));
    EXPECT_EQ(m_host->hostingView(), content);
    // The wait allows the replaced content to be deleted through the event loop rather than inside
    // updateView.
    EXPECT_TRUE(QTest::qWaitFor([&] { return previous.isNull(); }));
    EXPECT_EQ(m_host->dragList(), QList<QUrl>{ file("next") });
    QTest::mouseClick(m_host, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 20));
    QTest::mouseDClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    QTest::mouseRelease(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(calls, (QStringList{ "plain click", "next double" }));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(DragHostViewTest, AHandlerThatDeletesTheViewIsSafe)
{
    // The handler runs during the release event, so the view must not touch its members once it
    // returns. Afterwards m_host dangles, and only the guard may be asked.
    m_host->setOnClick([this](quint64) { delete m_host; });
    QPointer<DragHostView> guard(m_host);
    QTest::mouseClick(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(guard.isNull());
}

TEST_F(DragHostViewTest, TheDragDoesNotBelongToTheViewThatStartedIt)
{
    // Under X a drag runs in a nested event loop until the drop; a spring-
    // loaded folder that opens meanwhile rebuilds the listing and deletes
    // this view while the toolkit still uses the drag object. (Offscreen,
    // the real drag ends at once.)
    QTest::mousePress(m_host, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(m_host, QPoint(30, 20));
    // No fake session is installed here, so the view starts a real drag. A QDrag that was a child
    // of the view would be deleted along with it.
    EXPECT_TRUE(m_host->findChildren<QDrag *>().isEmpty());
    QTest::mouseRelease(m_host, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(events.isEmpty()) << "the press became a drag";
}
