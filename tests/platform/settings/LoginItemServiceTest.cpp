/*
 * Exercises the service that starts the program at login through a desktop entry in the user's
 * autostart folder. Entries get there in two ways, through registerService() or written by hand
 * with writeEntry(), and status() is then read back from what is on disk. Results convert to true
 * on success and carry an error text otherwise. The tests share one entry path, which follows the
 * environment set up for them, so each test relies on finding no entry left there by another.
 */
#include "settings/LoginItemService.h"
#include "TestDir.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::LoginItemService;
using Status = LoginItemService::Status;

namespace {

// A file that can't be opened gives empty bytes, so a missing entry fails the text comparisons
// instead of stopping the test.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the autostart folder first, because no registration may have created it yet. An earlier
// entry is overwritten, as opening with WriteOnly truncates the file.
void writeEntry(const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(LoginItemService::entryPath()).absolutePath());
    QFile file(LoginItemService::entryPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

TEST(LoginItemService, TheEntryLivesInTheAutostartFolderOfTheConfigHome)
{
    EXPECT_EQ(LoginItemService::entryPath(),
              TestEnvironment::configHome() + QStringLiteral("/autostart/quaddle.desktop"));
    // Base directories have to be absolute, so a relative value counts as unset and the path falls
    // back to .config under the home folder.
    qputenv("XDG_CONFIG_HOME", "relative/config");
    EXPECT_EQ(LoginItemService::entryPath(),
              TestEnvironment::home() + QStringLiteral("/.config/autostart/quaddle.desktop"))
            << "a relative XDG_CONFIG_HOME is ignored";
}

TEST(LoginItemService, RegisteringWritesAnEntryThatStartsThisProgram)
{
    LoginItemService service;
    EXPECT_EQ(service.status(), Status::notRegistered);
    EXPECT_TRUE(service.registerService());
    EXPECT_EQ(service.status(), Status::enabled);
    const auto entry = readAll(LoginItemService::entryPath());
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    // The quotes belong to the expected text, and the line breaks on both sides make sure that the
    // whole line matches and not just a part of it.
    EXPECT_TRUE(entry.contains(
            "\nExec=\"" + QFile::encodeName(QCoreApplication::applicationFilePath()) + "\"\n"));

    EXPECT_TRUE(service.registerService()) << "registering again is harmless";
    EXPECT_TRUE(service.unregisterService());
    EXPECT_FALSE(QFile::exists(LoginItemService::entryPath()));
    EXPECT_EQ(service.status(), Status::notRegistered);
    EXPECT_TRUE(service.unregisterService()) << "nothing left to remove";
}

TEST(LoginItemService, EntriesSwitchedOffByTheDesktopReadAsTheUserSeesThem)
{
    // Only keys in the [Desktop Entry] group count, so Hidden=true under another group changes
    // nothing. An entry switched off by the GNOME key reads as requiresApproval, while Hidden=true
    // reads as if there were no entry. The fifth case has no Exec line and still counts as
    // enabled.
    const struct
    {
        QByteArray contents;
        Status status;
    } cases[] = {
        { "[Desktop Entry]\nType=Application\nExec=quaddle\n", Status::enabled },
        { "[Desktop Entry]\nExec=quaddle\nX-GNOME-Autostart-enabled=true\n", Status::enabled },
        { "[Desktop Entry]\nExec=quaddle\nX-GNOME-Autostart-enabled=false\n",
          Status::requiresApproval },
        { "[Desktop Entry]\nExec=quaddle\nHidden=true\n", Status::notRegistered },
        { "[Desktop Entry]\nHidden=false\n", Status::enabled },
        { "[Desktop Entry]\nExec=quaddle\n[Desktop Action x]\nHidden=true\n", Status::enabled },
    };
    LoginItemService service;
    for (const auto &c : cases) {
        writeEntry(c.contents);
        EXPECT_EQ(service.status(), c.status) << c.contents.constData();
    }

    // The entry starts out switched off, so this registration must replace its contents and not
    // stop at finding a file there.
    writeEntry("[Desktop Entry]\nExec=quaddle\nX-GNOME-Autostart-enabled=false\n");
    EXPECT_TRUE(service.registerService());
    EXPECT_EQ(service.status(), Status::enabled) << "registering switches it on again";
}

TEST(LoginItemService, AMissingProgramIsNotFoundAndCannotBeRegistered)
{
    TestDir dir;
    // Neither the folder nor the program exists. notFound is expected even though there is no
    // entry, so the missing program takes precedence over notRegistered.
    LoginItemService service(dir.path(QStringLiteral("gone/quaddle")));
    EXPECT_EQ(service.status(), Status::notFound);
    const auto error = service.registerService();
    ASSERT_FALSE(error);
    EXPECT_FALSE(error.error().isEmpty());
    EXPECT_FALSE(QFile::exists(LoginItemService::entryPath()));
}

TEST(LoginItemService, TheProgramPathIsQuotedAndEscapedInExec)
{
    TestDir dir;
    // The name holds each character that needs special care in an Exec line: quotes, a dollar
    // sign, a percent sign and a backslash, along with spaces.
    const auto program = dir.makeFile(QStringLiteral("my \"odd\" $app 100%\\x"), "#!/bin/sh\n");
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("my \"odd\" $app 100%\\x"), 0755));
    LoginItemService service(program);
    ASSERT_TRUE(service.registerService());
    // Two layers of escaping add up. Exec quoting puts a backslash before a quote, dollar sign or
    // backslash, and the string rules of desktop files then double every backslash. So a quote
    // ends up behind two backslashes, and one backslash becomes four. The percent sign is doubled
    // because it starts a field code.
    const auto expected = "Exec=\"" + QFile::encodeName(dir.path())
                          + "/my \\\\\"odd\\\\\" \\\\$app 100%%\\\\\\\\x\"\n";
    EXPECT_TRUE(readAll(LoginItemService::entryPath()).contains(expected))
            << readAll(LoginItemService::entryPath()).constData();
}

TEST(LoginItemService, AProgramPathWithALineBreakIsRefused)
{
    TestDir dir;
    // Written out as it stands, the second half of this name would become a line of its own in the
    // entry and hide it.
    const auto program = dir.makeFile(QStringLiteral("a\nHidden=true"), "#!/bin/sh\n");
    ASSERT_TRUE(dir.setPermissions(QStringLiteral("a\nHidden=true"), 0755));
    LoginItemService service(program);
    EXPECT_FALSE(service.registerService());
    EXPECT_FALSE(QFile::exists(LoginItemService::entryPath()));
}

TEST(LoginItemService, FailuresComeBackAsErrorTexts)
{
    LoginItemService service;
    ASSERT_TRUE(service.registerService());
    const auto autostart = QFileInfo(LoginItemService::entryPath()).absolutePath();
    // Without write permission no name in the folder can be added or removed, while the entry
    // stays readable for status(). The superuser is not held back by this, so the test needs an
    // ordinary user.
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(autostart, readOnly));

    const auto unregisterError = service.unregisterService();
    ASSERT_FALSE(unregisterError);
    EXPECT_FALSE(unregisterError.error().isEmpty());
    EXPECT_EQ(service.status(), Status::enabled) << "the entry is still there";

    // The folder is opened up just long enough to remove the entry, then locked again so that
    // registering fails with nothing in place.
    ASSERT_TRUE(QFile::setPermissions(autostart, readOnly | QFileDevice::WriteOwner));
    ASSERT_TRUE(service.unregisterService());
    ASSERT_TRUE(QFile::setPermissions(autostart, readOnly));
    const auto registerError = service.registerService();
    ASSERT_FALSE(registerError);
    EXPECT_FALSE(registerError.error().isEmpty());
    EXPECT_EQ(service.status(), Status::notRegistered);
}

TEST(LoginItemService, ANamedPipeAtTheEntryIsNotWaitedOn)
{
    QDir().mkpath(QFileInfo(LoginItemService::entryPath()).absolutePath());
    // Opening a pipe for reading normally blocks until somebody opens it for writing, so a plain
    // open in status() would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(LoginItemService::entryPath()).constData(), 0600), 0);
    LoginItemService service;
    EXPECT_EQ(service.status(), Status::notRegistered) << "no entry that could be read";
    EXPECT_TRUE(service.registerService()) << "a regular entry takes the pipe's place";
    EXPECT_EQ(service.status(), Status::enabled);
}

} // namespace
