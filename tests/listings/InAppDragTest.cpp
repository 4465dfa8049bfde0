/*
 * Presses and moves the mouse on a file item, lets a fake session stand in for the platform drag,
 * and drops the item's data on a listing or a row while that drag is still running. The answer of
 * the drop becomes the result of the drag, so both ends are tested together against real files.
 * The in-app drop latch tells the source that the drag stayed inside the application, and the
 * tests see its effect in the notifications the fixture records.
 */
#include "DragEvents.h"
#include "FolderDidChange.h"
#include "QtPrinters.h"
#include "TestDir.h"
#include "core/NotificationCenter.h"
#include "desktop/DragSession.h"
#include "desktop/Keyboard.h"
#include "dragdrop/FileDragHost.h"
#include "dragdrop/FileDropModifier.h"
#include "dragdrop/InAppDropLatch.h"
#include "dragdrop/SpringLoadModifier.h"
#include "testing/FakeDragSession.h"
#include "testing/FakeKeyboard.h"
#include "testing/ManualClock.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

using platform::FakeDragSession;
using platform::FakeKeyboard;

namespace {

/// An item of one folder dragged onto the listing of another, through the
/// real drop import: the drag source and the drop targets meet here.
class InAppDragTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InAppDropLatch::setArmed(false);
        m_dir.makeFile("from/a.txt", "a");
        m_dir.makeFolder("to/Sub");
        m_window.resize(400, 200);
        m_item = FileDragHost(
                         m_dir.url("from/a.txt"), [] {}, [] {})
                         .makeView(new QWidget, &m_window);
        m_item->setGeometry(0, 0, 100, 30);
        m_listing = new QWidget(&m_window);
        m_listing->setGeometry(200, 0, 200, 200);
        m_drop = new FileDropModifier(m_listing, m_dir.url("to/"));
        m_row = new QWidget(m_listing);
        m_row->setGeometry(0, 0, 200, 30);
        m_spring = springLoadable(m_row, m_dir.url("to/Sub/"), nullptr, false, [] {});
        m_window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        for (const QString &name : { quaddleFolderDidChange(), fileDragDidComplete() }) {
            m_tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                    name, [this](const platform::Notification &n) {
                        QString path = n.object.toUrl().path();
                        // Reduces a path ending in to/ and one ending in to to the same entry,
                        // "to". The completion carries no URL, so its entry is the notification's
                        // name and a space.
                        path.chop(path.endsWith('/') ? 1 : 0);
                        posted << n.name + QLatin1Char(' ') + path.section('/', -1);
                    }));
        }
    }

    /// Drags the item and, while the drag runs, drops it on the widget; the
    /// drag ends with the operation the drop answered.
    void dragOnto(QWidget *target, long restMs = 0)
    {
        FakeDragSession session;
        // Runs inside the mouse move below, at the moment the source starts its drag, so it has to
        // be set before the press.
        session.setDuringDrag([&](const QMimeData &data) {
            sendDragEnter(target, &data);
            // Virtual time passes between the enter and the drop, which is when a row can spring.
            m_clock.advance(platform::Duration(restMs));
            const DragAnswer answer = sendDrop(target, &data);
            session.setResult(answer.accepted ? answer.action : Qt::IgnoreAction);
        });
        QTest::mousePress(m_item, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseMove(m_item, QPoint(30, 10));
        QTest::mouseRelease(m_item, Qt::LeftButton, {}, QPoint(30, 10));
        // The completion is posted a turn later; running the queue here makes its absence from
        // posted mean something.
        m_clock.runPending();
    }

    platform::ManualClock m_clock;
    TestDir m_dir;
    QWidget m_window;
    DragHostView *m_item{ nullptr };
    QWidget *m_listing{ nullptr };
    QWidget *m_row{ nullptr };
    FileDropModifier *m_drop{ nullptr };
    SpringLoadModifier *m_spring{ nullptr };
    std::vector<platform::ObserverToken> m_tokens;
    QStringList posted;
};

} // namespace

TEST_F(InAppDragTest, AnItemDroppedOnAListingMovesThereWithoutTheCompletion)
{
    FakeKeyboard keyboard(0);
    dragOnto(m_listing);
    EXPECT_TRUE(QFile::exists(m_dir.path("to/a.txt")));
    EXPECT_FALSE(QFile::exists(m_dir.path("from/a.txt")));
    EXPECT_FALSE(posted.contains(fileDragDidComplete() + " ")) << posted.join(", ").toStdString();
    EXPECT_TRUE(posted.contains(quaddleFolderDidChange() + " to"));
    // A move changes both folders, so the source is announced as well as the target.
    EXPECT_TRUE(posted.contains(quaddleFolderDidChange() + " from"));
    EXPECT_FALSE(InAppDropLatch::armed());
}

TEST_F(InAppDragTest, CommandCopiesAndTheSourceFolderIsNotAnnounced)
{
    FakeKeyboard keyboard(platform::ModifierFlag::command);
    dragOnto(m_listing);
    EXPECT_TRUE(QFile::exists(m_dir.path("to/a.txt")));
    EXPECT_TRUE(QFile::exists(m_dir.path("from/a.txt")));
    // Comparing the whole list rules out an entry for "from", which a copy leaves unchanged, and a
    // completion.
    EXPECT_EQ(posted, QStringList{ quaddleFolderDidChange() + " to" });
}

TEST_F(InAppDragTest, ARowThatHasSprungTakesTheDropItself)
{
    FakeKeyboard keyboard(0);
    // After 800 ms the row has sprung; the file must land in to/Sub, not in the listing's own
    // folder.
    dragOnto(m_row, 800);
    EXPECT_TRUE(QFile::exists(m_dir.path("to/Sub/a.txt")));
    EXPECT_FALSE(posted.contains(fileDragDidComplete() + " "));
}

TEST_F(InAppDragTest, ADropThatFindsNothingToTakeEndsTheDragWithoutAnOperation)
{
    auto empty = std::make_unique<QMimeData>();
    empty->setData("application/pdf", "%PDF");
    const DragAnswer enter = sendDragEnter(m_listing, empty.get());
    EXPECT_TRUE(enter.accepted) << "offered, the cursor shows copy";
    EXPECT_EQ(enter.action, Qt::CopyAction);
    // The enter is accepted even for data without a URL, and only the drop refuses it. The
    // targeted state must be gone afterwards too.
    EXPECT_FALSE(sendDrop(m_listing, empty.get()).accepted);
    EXPECT_EQ(QDir(m_dir.path("to")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{ "Sub" });
    EXPECT_FALSE(m_drop->isTargeted());
}
