/*
 * Tests the desktop services behind Workspace: icons for paths, opening URLs, showing items in a
 * file manager, and starting a terminal in a folder. Outgoing requests are caught at the edge, by
 * a URL handler for the file scheme, a file manager service registered on the session bus, or a
 * small script named in TERMINAL. Tests that depend on the state of the bus skip themselves when
 * it does not suit them. The last test swaps in the fake and checks that calls are recorded and no
 * URL leaves it.
 */
#include "desktop/Workspace.h"
#include "ScopedEnvironmentVariable.h"
#include "TestDir.h"
#include "testing/FakeWorkspace.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::FakeWorkspace;
using platform::Workspace;

namespace {

/// Receives what QDesktopServices would hand to the desktop for file URLs.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Qt keeps one handler per scheme for the whole process, so two catchers must not be alive
    // together. The destructor gives file URLs back to the desktop.
    UrlCatcher() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "catchUrl"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void catchUrl(const QUrl &url) { urls.append(url); }
};

/// Stands in for the desktop's file manager on the session bus.
class FileManagerService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public Q_SLOTS:
    // Appends instead of replacing, so a repeated or split request would show up in the
    // comparison. Q_SCRIPTABLE is needed because the object is registered with
    // ExportScriptableSlots.
    Q_SCRIPTABLE void ShowItems(const QStringList &uris, const QString &) { shown += uris; }
};

} // namespace

TEST(Workspace, FolderIconForFoldersAndTheTypeIconForFiles)
{
    TestDir dir;
    dir.makeFolder("Folder.png");
    dir.makeFile("photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    dir.makeFile("notes.txt", "text");

    const QIcon folder = Workspace::icon(dir.path("Folder.png"));
    EXPECT_EQ(folder.name(), "folder") << "a folder is a folder whatever its name says";
    EXPECT_FALSE(folder.isNull());

    const QIcon image = Workspace::icon(dir.path("photo.png"));
    // Both the exact type's name and the generic image name are accepted.
    EXPECT_TRUE(image.name() == "image-png" || image.name() == "image-x-generic")
            << image.name().toStdString();
    EXPECT_FALSE(image.isNull());
    EXPECT_FALSE(Workspace::icon(dir.path("notes.txt")).isNull());
}

TEST(Workspace, AnEntrysIconIsTheOneTheFullLookGives)
{
    TestDir dir;
    dir.makeFolder("Folder.png");
    dir.makeFile("photo.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    dir.makeFile("notes.txt", "text");
    dir.makeFile("archive.tar.gz", "");
    // No name claims these: what they hold decides.
    dir.makeFile("README", "plain words\n");
    dir.makeFile("script", "#!/bin/sh\necho hi\n");
    // Opening a pipe for reading blocks until a writer comes, so a lookup that simply read every
    // file's content would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.path("pipe")).constData(), 0600), 0);
    const struct
    {
        const char *name;
        bool isDirectory;
    } entries[] = {
        { "Folder.png", true },      { "photo.png", false }, { "notes.txt", false },
        { "archive.tar.gz", false }, { "README", false },    { "script", false },
        { "pipe", false },
    };
    for (const auto &entry : entries) {
        SCOPED_TRACE(entry.name);
        const QString path = dir.path(QString::fromUtf8(entry.name));
        const QIcon known = Workspace::icon(path, entry.isDirectory);
        // Icons are compared by name because QIcon has no equality operator.
        EXPECT_EQ(known.name(), Workspace::icon(path).name());
        EXPECT_FALSE(known.isNull());
        // The same question is put twice, so a remembered answer that differed from the first
        // would be noticed.
        EXPECT_EQ(Workspace::icon(path, entry.isDirectory).name(), known.name()) << "asked again";
    }
}

TEST(Workspace, OpenHandsTheUrlToTheDesktop)
{
    // The catcher must be in place before open(), or the URL would go to the real desktop.
    UrlCatcher catcher;
    const QUrl url = QUrl::fromLocalFile("/tmp/some file.txt");
    EXPECT_TRUE(Workspace::open(url));
    EXPECT_EQ(catcher.urls, QList<QUrl>{ url });
}

TEST(Workspace, RevealWithoutFileManagerOpensTheParentFolders)
{
    // The tests' private bus has no file manager: the call fails there, as it
    // does without any bus. Only a bus that can reach a real one is left alone.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        const QString name = QStringLiteral("org.freedesktop.FileManager1");
        const QDBusReply<QStringList> activatable
                = bus.interface()->call(QStringLiteral("ListActivatableNames"));
        ASSERT_TRUE(activatable.isValid()) << activatable.error().message().toStdString();
        // A service counts as reachable if it runs now or if the bus can start it on demand. In
        // both cases the call could succeed and the fallback under test would not run.
        if (bus.interface()->isServiceRegistered(name) || activatable.value().contains(name))
            GTEST_SKIP() << "a file manager on this session bus would show the items";
    }
    UrlCatcher catcher;
    // Three items lie in two parent folders. The file and "folder/" share /srv/a/, which must open
    // once, and /srv/b/ follows, in the order of first appearance. The trailing slash of "folder/"
    // must not make that folder its own parent.
    Workspace::activateFileViewerSelecting({ QUrl::fromLocalFile("/srv/a/file.txt"),
                                             QUrl("file:///srv/a/folder/"),
                                             QUrl::fromLocalFile("/srv/b/other") });
    // The failure may be handled only when the event loop runs, so the test waits for two URLs and
    // then compares the whole list, which also exposes an extra one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return catcher.urls.size() >= 2; }));
    EXPECT_EQ(catcher.urls, (QList<QUrl>{ QUrl("file:///srv/a/"), QUrl("file:///srv/b/") }));
}

TEST(Workspace, RevealAsksTheFileManagerOverTheSessionBus)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no session bus (run under dbus-run-session)";
    FileManagerService service;
    const QString name = QStringLiteral("org.freedesktop.FileManager1");
    if (!bus.registerService(name))
        GTEST_SKIP() << "a file manager already owns the name";
    // The path must match the one the caller uses. The interface name comes from the class's
    // Q_CLASSINFO, and only slots marked scriptable are exported.
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &service,
                                   QDBusConnection::ExportScriptableSlots));
    UrlCatcher catcher;

    const QUrl item = QUrl::fromLocalFile("/srv/a b/file.txt");
    Workspace::activateFileViewerSelecting({ item });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service.shown.isEmpty(); }));
    // The URI crosses the bus percent-encoded: the space in "/srv/a b/file.txt" arrives as %20.
    EXPECT_EQ(service.shown, QStringList{ "file:///srv/a%20b/file.txt" });

    // Both the object and the name are withdrawn, so that the same request now finds nobody to
    // answer it.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    bus.unregisterService(name);
    // Without the service the call fails, and the parent folder opens instead.
    Workspace::activateFileViewerSelecting({ item });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !catcher.urls.isEmpty(); }));
    EXPECT_EQ(catcher.urls, QList<QUrl>{ QUrl("file:///srv/a%20b/") });
}

TEST(Workspace, TerminalStartsInTheFolderWithoutReadingItsName)
{
    TestDir dir;
    const QString output = dir.path("cwd.txt");
    // The script writes to a .tmp name and renames it afterwards. The wait below looks only for
    // the file's existence, and without the rename it could read the file before the path is in
    // it.
    const QString script = dir.makeFile(
            "term.sh", QByteArray("#!/bin/sh\npwd > \"$QUADDLE_TEST_CWD.tmp\" && mv "
                                  "\"$QUADDLE_TEST_CWD.tmp\" \"$QUADDLE_TEST_CWD\"\n"));
    // The interpreter has to read the script as well as the system run it, so the owner needs both
    // permissions.
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
    // A name that would run a command if it ever reached a shell.
    const QString folder = dir.makeFolder("it's $(touch PWNED) & `touch PWNED`; b");
    ScopedEnvironmentVariable terminal("TERMINAL", QFile::encodeName(script));
    ScopedEnvironmentVariable cwd("QUADDLE_TEST_CWD", QFile::encodeName(output));

    // The program named in TERMINAL comes first in the list, which makes sure that the script and
    // not an installed terminal is started next.
    ASSERT_EQ(Workspace::terminalCommands().value(0), QStringList{ script });
    // The URL ends in a slash, but pwd prints the path without one, so the result is compared with
    // the bare folder name.
    ASSERT_TRUE(Workspace::openInTerminal(QUrl::fromLocalFile(folder + "/")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(output); }, 10000));
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(file.readAll()).trimmed(), folder);
    // A shell that expanded the name would create PWNED in its working folder, so both the test's
    // folder and the opened one are checked.
    EXPECT_FALSE(QFile::exists(dir.path("PWNED")));
    EXPECT_FALSE(QFile::exists(folder + "/PWNED"));
}

TEST(Workspace, TerminalCommandsListOnlyWhatIsInstalled)
{
    TestDir dir;
    const QString script = dir.makeFile("my term", "#!/bin/sh\n");
    ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner));
    {
        // The value is split like a command line: the quotes keep the space in "my term" inside
        // one word, and --hold becomes the second. The scope ends before TERMINAL is set again
        // below.
        ScopedEnvironmentVariable terminal("TERMINAL",
                                           QFile::encodeName("\"" + script + "\" --hold"));
        EXPECT_EQ(Workspace::terminalCommands().value(0), (QStringList{ script, "--hold" }));
    }
    ScopedEnvironmentVariable terminal("TERMINAL", "no-such-terminal-here");
    // With no terminal installed the list may be empty, and the loop then passes without checking
    // anything.
    for (const QStringList &command : Workspace::terminalCommands())
        EXPECT_TRUE(QFileInfo(command.first()).isExecutable()) << command.first().toStdString();
    // The folder does not exist, so the answer must be false whichever terminals are installed.
    EXPECT_FALSE(Workspace::openInTerminal(QUrl::fromLocalFile(dir.path("missing/"))));
}

TEST(Workspace, FakeRecordsEveryCallAndOpensNothing)
{
    UrlCatcher catcher;
    // While the fake is alive the static Workspace calls go to it. The catcher stays installed
    // beside it to show any file URL that slips through.
    FakeWorkspace fake;
    const QUrl file = QUrl::fromLocalFile("/srv/x.txt");
    const QUrl folder("file:///srv/");
    EXPECT_TRUE(Workspace::open(file));
    Workspace::activateFileViewerSelecting({ file });
    Workspace::icon("/srv/x.txt");
    // Affects the answers from here on, not the recording: the failed openInTerminal() still
    // appears in the list below.
    fake.setSucceeds(false);
    EXPECT_FALSE(Workspace::openInTerminal(folder));

    using Call = FakeWorkspace::Call;
    // The records are in call order. icon() was given a plain path, yet it is recorded as the same
    // file URL as the other calls.
    const std::vector<FakeWorkspace::Record> expected{
        { Call::open, { file } },
        { Call::activateFileViewerSelecting, { file } },
        { Call::icon, { file } },
        { Call::openInTerminal, { folder } },
    };
    EXPECT_EQ(fake.calls(), expected);
    EXPECT_TRUE(catcher.urls.isEmpty());
}

#include "WorkspaceTest.moc"
