/*
 * Tests the row that installs a symbolic link to the command line tool, replaces whatever else is
 * at that path, and removes the link again. A press of the button runs a shell command as the user
 * and, where the user may not write, hands the same command to the administrator step. The status
 * then follows from what is really at the link's path, not from the command's success. The files
 * and shell commands are real, inside a temporary folder; only the administrator is a fake, which
 * records what it was asked.
 */
#include "CLIInstallRow.h"
#include "TestDir.h"
#include "system/AppleScript.h"
#include "testing/FakeAppleScript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using platform::FakeAppleScript;
using Status = CLIInstallRow::Status;

namespace {

struct QuoteCase
{
    const char *text;
    const char *quoted;
};

// Nothing can be escaped inside single quotes, so a quote in the path closes the word, adds \' and
// opens it again: Bob's becomes 'Bob'\''s'. Everything else, such as $( ), backticks and
// backslashes, is plain text to the shell there.
TEST(CLIInstallRow, QuotesEveryPathAsOneWordForTheShell)
{
    const QuoteCase cases[]{
        { "/usr/local/bin/quaddle", "'/usr/local/bin/quaddle'" },
        { "/Applications/Bob's Apps/quaddle", "'/Applications/Bob'\\''s Apps/quaddle'" },
        { "''", "''\\'''\\'''" },
        { "$(rm -rf ~) `id` \"x\" \\", "'$(rm -rf ~) `id` \"x\" \\'" },
    };
    for (const QuoteCase &test : cases)
        EXPECT_EQ(CLIInstallRow::quoted(QString::fromUtf8(test.text)),
                  QString::fromUtf8(test.quoted));
}

/// The row with the tool in a folder of its own and the link in a "bin"
/// folder, both in a real temporary folder; the administrator step is a fake.
class CLIInstallRowTest : public testing::Test
{
protected:
    // Only the tool is made here. The "bin" folder is left to the tests, because some need it
    // missing and others need it read-only.
    CLIInstallRowTest()
        : m_tool(m_dir.makeFile(QStringLiteral("Apps/Quaddle/quaddle"), "#!/bin/sh\n"))
        , m_link(m_dir.path(QStringLiteral("bin/quaddle")))
    {
        QFile::setPermissions(m_tool, QFile::permissions(m_tool) | QFile::ExeOwner);
    }

    // Without an argument the row gets m_tool, so this can't make a row that has no tool; the test
    // for that builds its own.
    std::unique_ptr<CLIInstallRow> makeRow(std::optional<QString> tool = {})
    {
        auto row = std::make_unique<CLIInstallRow>(m_link, tool ? tool : std::optional(m_tool));
        // A label counts as visible only when its parent is shown too, which the checks of the
        // error label rely on.
        row->show();
        return row;
    }

    // Clicks the button instead of calling install(), so the row's status decides what the press
    // does.
    static void press(CLIInstallRow &row) { QTest::mouseClick(row.actionButton(), Qt::LeftButton); }

    // Empty when there is no link at the path.
    QString linkTarget() const { return QFileInfo(m_link).symLinkTarget(); }

    static QString statusText(const CLIInstallRow &row) { return row.statusLabel()->text(); }

    // Has to stay ahead of m_tool and m_link: members are initialized in the order they are
    // declared, and both paths are made from this folder.
    TestDir m_dir;
    QString m_tool;
    QString m_link;
    // Not passed to the row, which reaches it all the same. Without a handler it answers as if the
    // user had dismissed the password prompt.
    FakeAppleScript m_administrator;
};

TEST_F(CLIInstallRowTest, InstallsTheLinkAsTheUserAndRemovesItAgain)
{
    const auto row = makeRow();
    EXPECT_EQ(row->status(), Status::notInstalled);
    EXPECT_EQ(statusText(*row), QStringLiteral("Not installed"));
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("Install…"));
    EXPECT_TRUE(row->actionButton()->isEnabled());
    EXPECT_TRUE(row->caption()->text().contains(m_link));

    // The link's folder is made when it is missing.
    press(*row);
    EXPECT_EQ(row->status(), Status::installed);
    EXPECT_EQ(linkTarget(), m_tool);
    EXPECT_EQ(statusText(*row), QStringLiteral("Installed"));
    EXPECT_EQ(row->actionButton()->text(), QStringLiteral("Uninstall"));
    EXPECT_FALSE(row->errorMessage());
    // No command reached the administrator, so the user's own rights were enough.
    EXPECT_TRUE(m_administrator.commands().isEmpty());

    press(*row);
    EXPECT_EQ(row->status(), Status::notInstalled);
    EXPECT_FALSE(QFileInfo(m_link).isSymLink());
    EXPECT_TRUE(m_administrator.commands().isEmpty());
}

TEST_F(CLIInstallRowTest, WithoutTheToolThereIsNothingToInstall)
{
    auto row = std::make_unique<CLIInstallRow>(m_link, std::nullopt);
    row->show();
    EXPECT_EQ(row->status(), Status::notInstalled);
    EXPECT_FALSE(row->actionButton()->isEnabled());
    // Called directly, since the disabled button would swallow a click.
    row->install();
    EXPECT_FALSE(QFileInfo(m_link).isSymLink());
    // Even a link already there counts for nothing without the tool.
    QDir().mkpath(m_dir.path(QStringLiteral("bin")));
    ASSERT_TRUE(QFile::link(m_tool, m_link));
    // The link was made without the row's doing, so the row is told to look again.
    row->refreshStatus();
    EXPECT_EQ(row->status(), Status::notInstalled);
}

TEST_F(CLIInstallRowTest, APathWithASingleQuoteIsLinkedExactly)
{
    const QString tool
            = m_dir.makeFile(QStringLiteral("Bob's Apps/it's here/quaddle"), "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    // Changed before the row is made, because the row is given the path when it is constructed.
    // With quotes in both the tool's path and the link's, each part of the command has to be
    // quoted properly.
    m_link = m_dir.path(QStringLiteral("o'bin/quaddle"));
    const auto row = makeRow(tool);
    press(*row);
    EXPECT_EQ(row->status(), Status::installed)
            << row->errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(linkTarget(), tool);
}

struct StaleCase
{
    const char *name;
    // Puts something at the link's path. A failed ASSERT_TRUE inside it leaves only the function
    // itself, and the test goes on with the row.
    std::function<void(TestDir &, const QString &link)> make;
};

TEST_F(CLIInstallRowTest, AnythingElseAtTheLinkPathIsReplaced)
{
    const StaleCase cases[]{
        { "a link to an older copy",
          [](TestDir &dir, const QString &link) {
              ASSERT_TRUE(QFile::link(dir.makeFile(QStringLiteral("Old/quaddle")), link));
          } },
        { "a regular file",
          [](TestDir &dir, const QString &) { dir.makeFile(QStringLiteral("bin/quaddle"), "x"); } },
        { "a link to nothing",
          [](TestDir &dir, const QString &link) {
              ASSERT_TRUE(QFile::link(dir.path(QStringLiteral("gone")), link));
          } },
        { "a link to a folder",
          [](TestDir &dir, const QString &link) {
              // A plain ln -sf would follow this link and put the new one inside the folder. The
              // check after the loop, that Elsewhere is still empty, guards against that.
              ASSERT_TRUE(QFile::link(dir.makeFolder(QStringLiteral("Elsewhere")), link));
          } },
    };
    for (const StaleCase &test : cases) {
        SCOPED_TRACE(test.name);
        // Clears what the previous row installed, so that make finds the link's path free.
        QDir(m_dir.path(QStringLiteral("bin"))).removeRecursively();
        QDir().mkpath(m_dir.path(QStringLiteral("bin")));
        test.make(m_dir, m_link);
        const auto row = makeRow();
        // The link to nothing counts as well, although a check for existence that follows links
        // would find no file there.
        EXPECT_EQ(row->status(), Status::installedStale);
        EXPECT_EQ(statusText(*row), QStringLiteral("Another <code>quaddle</code> is on your PATH"));
        EXPECT_EQ(row->actionButton()->text(), QStringLiteral("Replace"));
        press(*row);
        EXPECT_EQ(row->status(), Status::installed)
                << row->errorMessage().value_or(QString()).toStdString();
        EXPECT_EQ(linkTarget(), m_tool);
    }
    // The folder a replaced link led to was left alone.
    EXPECT_TRUE(QDir(m_dir.path(QStringLiteral("Elsewhere"))).isEmpty());
}

TEST_F(CLIInstallRowTest, AFolderAtTheLinkPathIsNeverWrittenInto)
{
    // A real folder, not a link to one: ln would make its link inside, as bin/quaddle/quaddle,
    // even with -n. The row has to refuse before any command runs.
    m_dir.makeFolder(QStringLiteral("bin/quaddle"));
    const auto row = makeRow();
    EXPECT_EQ(row->status(), Status::installedStale);
    press(*row);
    EXPECT_EQ(row->status(), Status::installedStale);
    ASSERT_TRUE(row->errorMessage());
    EXPECT_TRUE(row->errorLabel()->isVisible());
    EXPECT_EQ(*row->errorMessage(),
              QStringLiteral("“%1” is a folder, so the link can't be made there.").arg(m_link));
    EXPECT_TRUE(QDir(m_link).isEmpty());
    // More rights would not help here, so the administrator is not asked.
    EXPECT_TRUE(m_administrator.commands().isEmpty());
}

TEST_F(CLIInstallRowTest, WhereTheUserMayNotWriteTheAdministratorRunsTheSameCommand)
{
    m_dir.makeFolder(QStringLiteral("bin"));
    // The folder can be read and entered but not written to, so the user's own attempt fails and
    // the administrator is asked.
    ASSERT_TRUE(m_dir.setPermissions(QStringLiteral("bin"), 0555));
    // The administrator's password given: the command runs with the rights
    // it needs.
    m_administrator.setHandler([&](const QString &command) -> platform::Status {
        // Opens the folder for this one command and closes it again below, so that the uninstall
        // later in the test needs the administrator too.
        m_dir.setPermissions(QStringLiteral("bin"), 0755);
        const int status = CLIInstallRow::runShell(command);
        m_dir.setPermissions(QStringLiteral("bin"), 0555);
        return status == 0 ? platform::Status() : platform::fail(QStringLiteral("failed"));
    });
    const auto row = makeRow();
    press(*row);
    EXPECT_EQ(row->status(), Status::installed);
    EXPECT_EQ(linkTarget(), m_tool);
    ASSERT_EQ(m_administrator.commands().size(), 1);
    // The folder is made first, since ln needs it, and -p accepts one that exists. -f replaces
    // what is at the path, and -n treats a link to a folder as the link itself.
    EXPECT_EQ(m_administrator.commands().front(),
              QStringLiteral("mkdir -p %1 && ln -sfn %2 %3")
                      .arg(CLIInstallRow::quoted(m_dir.path(QStringLiteral("bin"))),
                           CLIInstallRow::quoted(m_tool), CLIInstallRow::quoted(m_link)));
    // What the administrator receives is this same command wrapped in a script, not a second
    // version of it.
    EXPECT_EQ(m_administrator.sources().front(),
              platform::AppleScript::administratorShellScript(m_administrator.commands().front()));

    press(*row);
    EXPECT_EQ(row->status(), Status::notInstalled);
    EXPECT_EQ(m_administrator.commands().back(),
              QStringLiteral("rm -f %1").arg(CLIInstallRow::quoted(m_link)));
}

TEST_F(CLIInstallRowTest, ACancelledAdministratorStepKeepsTheStatusAndShowsWhy)
{
    m_dir.makeFolder(QStringLiteral("bin"));
    ASSERT_TRUE(m_dir.setPermissions(QStringLiteral("bin"), 0555));
    const auto row = makeRow();
    press(*row);
    EXPECT_EQ(row->status(), Status::notInstalled);
    // No handler is set yet, so the fake gives its own refusal, and the row passes on that reason
    // word for word.
    EXPECT_EQ(row->errorMessage(), FakeAppleScript::dismissed);
    EXPECT_TRUE(row->errorLabel()->isVisible());
    EXPECT_EQ(row->errorLabel()->text(), FakeAppleScript::dismissed);

    // A failure without a reason shows the row's own words.
    m_administrator.setHandler([](const QString &) { return platform::fail(QString()); });
    press(*row);
    EXPECT_EQ(row->errorMessage(), QStringLiteral("Install failed."));

    // Shown again, the row starts without the message.
    row->hide();
    row->show();
    EXPECT_FALSE(row->errorMessage());
    EXPECT_FALSE(row->errorLabel()->isVisible());
}

TEST_F(CLIInstallRowTest, AnUninstallTheAdministratorRefusesLeavesTheLink)
{
    m_dir.makeFolder(QStringLiteral("bin"));
    // Made before the folder is closed to writing, since it could not be made afterwards.
    ASSERT_TRUE(QFile::link(m_tool, m_link));
    ASSERT_TRUE(m_dir.setPermissions(QStringLiteral("bin"), 0555));
    const auto row = makeRow();
    EXPECT_EQ(row->status(), Status::installed);
    m_administrator.setHandler([](const QString &) { return platform::fail(QString()); });
    press(*row);
    EXPECT_EQ(row->status(), Status::installed);
    // The fake gives an empty reason, so the row falls back on its own words, which name the step
    // that failed.
    EXPECT_EQ(row->errorMessage(), QStringLiteral("Uninstall failed."));
    EXPECT_EQ(linkTarget(), m_tool);
}

TEST_F(CLIInstallRowTest, ASuccessThatLeavesNoLinkToTheToolIsAnError)
{
    // The administrator step reports success but makes nothing.
    m_dir.makeFolder(QStringLiteral("bin"));
    ASSERT_TRUE(m_dir.setPermissions(QStringLiteral("bin"), 0555));
    // Success without any work done: the row has to look at the link itself before it reports the
    // tool as installed.
    m_administrator.setHandler([](const QString &) { return platform::Status(); });
    const auto row = makeRow();
    press(*row);
    EXPECT_EQ(row->status(), Status::notInstalled);
    EXPECT_EQ(row->errorMessage(),
              QStringLiteral("Install failed: “%1” doesn't lead to Quaddle's tool.").arg(m_link));
}

TEST(CLIInstallRowShell, ReportsTheCommandsExitStatus)
{
    EXPECT_EQ(CLIInstallRow::runShell(QStringLiteral("true")), 0);
    EXPECT_EQ(CLIInstallRow::runShell(QStringLiteral("exit 7")), 7);
    // $$ is the shell's own process number, so the shell kills itself. It then has no exit status
    // to report, and -1 stands for that.
    EXPECT_EQ(CLIInstallRow::runShell(QStringLiteral("kill -KILL $$")), -1);
}

} // namespace
