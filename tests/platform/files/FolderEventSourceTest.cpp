#include "files/FolderEventSource.h"
#include "TestDir.h"
#include "testing/ManualClock.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/ioctl.h>

using platform::FolderEventSource;
using platform::ManualClock;

namespace {

int unreadBytes(int descriptor)
{
    int bytes = 0;
    return ::ioctl(descriptor, FIONREAD, &bytes) == 0 ? bytes : -1;
}

class FolderEventSourceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_descriptor = FolderEventSource::open(dir.path());
        ASSERT_GE(m_descriptor, 0);
        m_source = std::make_unique<FolderEventSource>(m_descriptor);
        m_source->setEventHandler([this] { ++m_events; });
        m_source->setCancelHandler([this] { ++m_cancellations; });
        m_source->resume();
    }
    void TearDown() override
    {
        m_source.reset();
        FolderEventSource::close(m_descriptor);
    }

    /// Waits until the source has read what the kernel queued; false when
    /// the change queued nothing.
    bool deliver()
    {
        if (unreadBytes(m_descriptor) <= 0)
            return false;
        return m_clock.runUntil([&] { return unreadBytes(m_descriptor) == 0; });
    }

    ManualClock m_clock;
    TestDir dir;
    int m_descriptor{ -1 };
    std::unique_ptr<FolderEventSource> m_source;
    int m_events{ 0 };
    int m_cancellations{ 0 };
};

TEST_F(FolderEventSourceTest, ReportsTheFoldersOwnChanges)
{
    dir.makeFile(QStringLiteral("new"));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 1);

    ASSERT_TRUE(
            QFile::rename(dir.path(QStringLiteral("new")), dir.path(QStringLiteral("renamed"))));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 2) << "both halves of a rename arrive as one delivery";

    ASSERT_TRUE(dir.setPermissions(QString(), 0755));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 3) << "the folder's own attributes";

    ASSERT_TRUE(QFile::remove(dir.path(QStringLiteral("renamed"))));
    ASSERT_TRUE(deliver());
    EXPECT_EQ(m_events, 4);
}

TEST_F(FolderEventSourceTest, IgnoresChangesInsideTheEntries)
{
    dir.makeFile(QStringLiteral("file"));
    ASSERT_TRUE(deliver());
    ASSERT_EQ(m_events, 1);

    ASSERT_TRUE(dir.setPermissions(QStringLiteral("file"), 0600));
    ASSERT_TRUE(deliver()) << "the kernel reports an entry's attributes";
    QFile file(dir.path(QStringLiteral("file")));
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("more");
    file.close();
    EXPECT_FALSE(deliver()) << "writing into a file is not asked for";
    EXPECT_EQ(m_events, 1);
}

TEST_F(FolderEventSourceTest, CancelStopsAtOnceAndRunsTheHandlerLater)
{
    m_source->cancel();
    m_source->cancel();
    EXPECT_EQ(m_cancellations, 0);
    dir.makeFile(QStringLiteral("late"));
    m_clock.runUntil([] { return false; }, 50);
    EXPECT_EQ(m_cancellations, 1);
    EXPECT_EQ(m_events, 0);
    EXPECT_TRUE(m_source->isCancelled());
}

TEST_F(FolderEventSourceTest, TheHandlerMayCancelItsOwnSource)
{
    m_source->setEventHandler([this] {
        ++m_events;
        m_source->cancel();
    });
    dir.makeFile(QStringLiteral("one"));
    ASSERT_TRUE(deliver());
    m_clock.runPending();
    EXPECT_EQ(m_events, 1);
    EXPECT_EQ(m_cancellations, 1);
}

TEST(FolderEventSource, OpenFailsForWhatCannotBeWatched)
{
    TestDir dir;
    dir.makeFolder(QStringLiteral("locked"));
    dir.setPermissions(QStringLiteral("locked"), 0);
    EXPECT_EQ(FolderEventSource::open(dir.path(QStringLiteral("missing"))), -1);
    EXPECT_EQ(FolderEventSource::open(dir.path(QStringLiteral("locked"))), -1);
    EXPECT_EQ(FolderEventSource::open(QString()), -1);
}

} // namespace
