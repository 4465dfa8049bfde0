/*
 * Runs the real command line tool as a child process while this process holds the role of the
 * running application, so what the tool hands over arrives here as signals. The signals are
 * recorded by two spies, one for opened paths and one for a plain call to the front, and are
 * compared with the tool's exit code and output. A last test reads the desktop entry file and
 * checks the fields a desktop uses to start the application.
 */
#include "TestDir.h"
#include "desktop/Application.h"
#include "desktop/ApplicationInstance.h"
#include "formats/KeyFile.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using platform::Application;
using platform::ApplicationInstance;

namespace {

/// The tool run as from a terminal in a folder, with this process standing
/// for the running application.
class QuaddleToolTest : public testing::Test
{
protected:
    // This process has to be the primary instance, or the tool's calls would go elsewhere and the
    // spies stay empty. A claim that fails counts as forwarded, so it stops the test too.
    void SetUp() override
    {
        ASSERT_EQ(m_running.claim().valueOr(ApplicationInstance::Role::forwarded),
                  ApplicationInstance::Role::primary);
    }

    struct Run
    {
        int exitCode{ -1 };
        QString output;
        QString error;
    };

    // The folder "home" must exist before this is called, as the tool is started in it; the tests
    // make it first.
    Run run(const QStringList &arguments)
    {
        QProcess tool;
        tool.setWorkingDirectory(m_dir.path(QStringLiteral("home")));
        tool.start(QStringLiteral(QUADDLE_TOOL), arguments);
        // The event loop turns while the tool runs, so that this process
        // answers the tool's call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return tool.state() == QProcess::NotRunning; }, 20000));
        return { tool.exitCode(), QString::fromUtf8(tool.readAllStandardOutput()),
                 QString::fromUtf8(tool.readAllStandardError()) };
    }

    TestDir m_dir;
    ApplicationInstance m_running{ Application::identifier() };
    // The spies connect to m_running as they are built, so they have to stand below it.
    QSignalSpy m_opened{ &m_running, &ApplicationInstance::opened };
    QSignalSpy m_activated{ &m_running, &ApplicationInstance::activated };
};

TEST_F(QuaddleToolTest, HandsItsPathMadeAbsoluteToTheRunningApplication)
{
    m_dir.makeFolder(QStringLiteral("home/Notes"));
    m_dir.makeFile(QStringLiteral("home/Notes/plan.txt"));
    m_dir.makeFolder(QStringLiteral("other"));
    struct Case
    {
        const char *argument;
        const char *path;
    };
    // Relative paths count from "home", and dots and a trailing slash are resolved:
    // "./Notes/../Notes/" arrives as home/Notes.
    const Case cases[]{
        { "Notes", "home/Notes" },
        { "Notes/plan.txt", "home/Notes/plan.txt" },
        { "./Notes/../Notes/", "home/Notes" },
        { "../other", "other" },
        { ".", "home" },
    };
    for (const Case &test : cases) {
        m_opened.clear();
        const Run ran = run({ QString::fromUtf8(test.argument) });
        EXPECT_EQ(ran.exitCode, 0) << test.argument << ": " << ran.error.toStdString();
        // Stops here on a wrong count, since the next line reads the first entry of the list.
        ASSERT_EQ(m_opened.count(), 1) << test.argument;
        EXPECT_EQ(m_opened.at(0).at(0).value<QList<QUrl>>(),
                  QList<QUrl>{ QUrl::fromLocalFile(m_dir.path(QString::fromUtf8(test.path))) })
                << test.argument;
    }
    // An absolute path stands as it is.
    m_opened.clear();
    EXPECT_EQ(run({ m_dir.path(QStringLiteral("other")) }).exitCode, 0);
    ASSERT_EQ(m_opened.count(), 1);
    EXPECT_EQ(m_opened.at(0).at(0).value<QList<QUrl>>(),
              QList<QUrl>{ QUrl::fromLocalFile(m_dir.path(QStringLiteral("other"))) });
}

TEST_F(QuaddleToolTest, WithoutAPathItBringsTheApplicationForward)
{
    m_dir.makeFolder(QStringLiteral("home"));
    EXPECT_EQ(run({}).exitCode, 0);
    EXPECT_EQ(m_activated.count(), 1);
    EXPECT_EQ(m_opened.count(), 0);
}

TEST_F(QuaddleToolTest, APathThatIsNotThereOrAWrongCallIsAnError)
{
    m_dir.makeFolder(QStringLiteral("home"));
    // A missing path gives exit code 1 and an error with the absolute path, so the user sees where
    // it was looked for. A wrong call gives 2 and the usage text instead.
    const Run missing = run({ QStringLiteral("nowhere") });
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.error.contains(m_dir.path(QStringLiteral("home/nowhere"))))
            << missing.error.toStdString();

    const Run two = run({ QStringLiteral("a"), QStringLiteral("b") });
    EXPECT_EQ(two.exitCode, 2);
    EXPECT_TRUE(two.error.startsWith(QStringLiteral("Usage: quaddle [path]")));
    EXPECT_EQ(run({ QStringLiteral("--bogus") }).exitCode, 2);

    // Help that was asked for is no error: it goes to the standard output with exit code 0.
    const Run help = run({ QStringLiteral("--help") });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.startsWith(QStringLiteral("Usage: quaddle [path]")));
    // Covers all four calls above: none of them may reach the running application.
    EXPECT_EQ(m_opened.count(), 0);
    EXPECT_EQ(m_activated.count(), 0);
}

TEST(DesktopEntry, NamesTheApplicationItsExecutableAndTheFoldersItOpens)
{
    QFile file(QStringLiteral(QUADDLE_DESKTOP_ENTRY));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is named after the application's identifier, which is how a desktop matches windows
    // to their entry.
    EXPECT_TRUE(file.fileName().endsWith(Application::identifier() + QStringLiteral(".desktop")));
    const auto entry = platform::KeyFile::parse(file.readAll());
    const QString group = QStringLiteral("Desktop Entry");
    EXPECT_EQ(entry.value(group, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(group, QStringLiteral("Name")), QStringLiteral("Quaddle"));
    // A missing key becomes an empty string, which fails both checks below. %U stands for a list
    // of URLs, and the leading slash makes the start independent of the search path.
    const QString exec = entry.value(group, QStringLiteral("Exec")).value_or(QString());
    EXPECT_TRUE(exec.endsWith(QStringLiteral("/Quaddle %U"))) << exec.toStdString();
    EXPECT_TRUE(exec.startsWith(QLatin1Char('/'))) << exec.toStdString();
    EXPECT_EQ(entry.list(group, QStringLiteral("MimeType")),
              QStringList{ QStringLiteral("inode/directory") });
}

} // namespace
