/*
 * Drops links to a local HTTP server onto a folder and checks what the download leaves there: the
 * file's name and bytes, the toast, the folder-changed notifications and the beeps. A test first
 * gives the server a route, then hands a link to PasteboardDropHandler::routeDrop, and settles
 * before it looks at the results, because the download finishes after the drop has returned. The
 * parameterized rows send suggested names and link names down that same path to pin how they are
 * cleaned, shortened and numbered.
 */
#include "DropFixture.h"
#include "LocalHttpServer.h"
#include "ScopedEnvironmentVariable.h"
#include "core/MainQueue.h"
#include "dragdrop/PasteboardDropHandler.h"
#include "files/Trash.h"
#include "net/Downloader.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStringEncoder>

namespace {

using Response = LocalHttpServer::Response;

Response namedFile(const QByteArray &disposition, const QByteArray &body = "body")
{
    return Response{ 200, { { "Content-Disposition", disposition } }, body };
}

class DropDownload : public DropFixture
{
protected:
    DropDownload()
    {
        m_dir.makeFolder("in");
        m_mainThreadObserver = platform::NotificationCenter::defaultCenter().addObserver(
                quaddleFolderDidChange(), [this](const platform::Notification &) {
                    // Or-ing keeps the flag set once one notification has arrived off the main
                    // thread, so a later one on the main thread cannot hide it.
                    m_postedOffMain |= !platform::MainQueue::isMainThread();
                });
    }

    /// Drops a link to the path and waits until its outcome reached the
    /// main queue and ran there.
    bool dropLink(const QByteArray &encodedPath, QMimeData *extra = nullptr)
    {
        QMimeData own;
        QMimeData &data = extra ? *extra : own;
        // Replaces only the URL list: formats the caller already put in extra stay, which lets a
        // test offer a link next to HTML or text.
        data.setUrls({ m_server.url(encodedPath) });
        if (!PasteboardDropHandler::routeDrop(&data, m_dir.url("in")))
            return false;
        settle();
        return true;
    }

    // Returns void because ASSERT_TRUE leaves its function with a bare return. If the wait fails,
    // the test is marked as failed, yet the caller still carries on.
    void settle()
    {
        ASSERT_TRUE(m_clock.runUntil(
                [] { return platform::Downloader::shared().pendingCount() == 0; }));
        // The hand-over to the main thread was queued before the download
        // counted as done; deliver it, then run what it put on the queue.
        QCoreApplication::processEvents();
        m_clock.runPending();
    }

    LocalHttpServer m_server;
    platform::ObserverToken m_mainThreadObserver;
    bool m_postedOffMain{ false };
};

TEST_F(DropDownload, SavesUnderTheServersNameAndAnnouncesIt)
{
    // The quotes are part of the header syntax and keep the space in the name; they must not end
    // up in the file name.
    m_server.route("/get?id=7", namedFile("attachment; filename=\"Report Final.pdf\"", "%PDF"));
    ASSERT_TRUE(dropLink("/get?id=7"));

    EXPECT_EQ(names("in"), QStringList{ "Report Final.pdf" });
    EXPECT_EQ(contents("in/Report Final.pdf"), QByteArray("%PDF"));
    EXPECT_EQ(toastMessage(), QStringLiteral("Saved Report Final.pdf to in"));
    EXPECT_EQ(toastIcon(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(m_changed, QList<QUrl>{ m_dir.url("in") });
    EXPECT_FALSE(m_postedOffMain);
    EXPECT_EQ(m_beeps.count(), 0);
}

TEST_F(DropDownload, ADownloadIntoTheTrashIsDescribedThere)
{
    m_server.route("/report", namedFile("attachment; filename=\"report.pdf\"", "%PDF"));
    const QUrl trash = *platform::Trash::filesFolder();
    QMimeData data;
    data.setUrls({ m_server.url("/report") });
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, trash));
    settle();
    const QString files = trash.toLocalFile();
    // No separator is added here, so the trash folder's URL has to end in a slash.
    EXPECT_TRUE(QFileInfo::exists(files + QStringLiteral("report.pdf")));
    QFile info(*platform::Trash::infoFolder() + QStringLiteral("/report.pdf.trashinfo"));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    EXPECT_TRUE(info.readAll().startsWith("[Trash Info]\nPath=/"));
    EXPECT_EQ(m_beeps.count(), 0);
}

// One row: what the server offers, what the folder already holds and the one name that must be
// added. A row without a disposition tests the name taken from the link's path.
struct NameCase
{
    // Becomes the test's suffix, so it must be unique within its suite and consist of letters,
    // digits and underscores.
    const char *name;
    // Still percent-encoded; it serves both as the server's route and as the path of the dropped
    // link.
    QByteArray path;
    /// The Content-Disposition header; empty for none.
    QByteArray disposition;
    /// Names already in the folder.
    QStringList existing;
    QString saved;
};

void PrintTo(const NameCase &row, std::ostream *os)
{
    *os << row.name;
}

class DropDownloadNames : public DropDownload, public testing::WithParamInterface<NameCase>
{};

TEST_P(DropDownloadNames, LandAsOneSafeNameDirectlyInTheFolder)
{
    const auto &row = GetParam();
    m_server.route(row.path, row.disposition.isEmpty() ? Response{ 200, {}, "payload" }
                                                       : namedFile(row.disposition, "payload"));
    for (const auto &name : row.existing)
        m_dir.makeFile("in/" + name, "earlier");
    // Listed after the taken names are made and before the drop, so the later comparison sees only
    // what the download did outside the folder.
    const QStringList outsideBefore = names();

    ASSERT_TRUE(dropLink(row.path));

    // Taking out each earlier name leaves just the new file. Had the download replaced report.pdf
    // instead of writing report 2.pdf, the list would be empty and the comparison would fail.
    QStringList added = names("in");
    for (const auto &name : row.existing)
        added.removeOne(name);
    EXPECT_EQ(added, QStringList{ row.saved });
    EXPECT_EQ(contents("in/" + row.saved), QByteArray("payload"));
    EXPECT_EQ(toastMessage(), "Saved " + row.saved + " to in");
    EXPECT_EQ(names(), outsideBefore) << "nothing appears beside the folder";
    // From "in", the name ../../evil would resolve to this place, one level above the test folder
    // and so outside what names() lists.
    EXPECT_FALSE(QFileInfo::exists(m_dir.path("../evil")));
    for (const auto &name : row.existing)
        EXPECT_EQ(contents("in/" + name), QByteArray("earlier")) << "nothing is overwritten";
}

QByteArray suggesting(const QString &name)
{
    // The extended parameter form carries the name as percent-encoded UTF-8, which keeps the
    // header ASCII whatever characters the name holds.
    return "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
}

QString repeated(const QString &text, int times)
{
    return text.repeated(times);
}

// One character outside the Basic Multilingual Plane: two UTF-16 units in a QString and four bytes
// in UTF-8, so a cut can go wrong in either form.
const QString kGrinning = QString::fromUcs4(U"\U0001F600");

// The limit is 255 bytes of UTF-8, not characters, and the stem gives way before the extension:
// 251 letters fit with .pdf, and 249 with " 2.txt". Cuts fall between characters: 125 two-byte
// letters plus .txt make 254 bytes, where one more would make 256, and "a" with 62 four-byte
// characters plus .txt makes 253, where a 63rd would make 257. An extension of 300 letters cannot
// be kept whole, so the name is simply cut at 255.
INSTANTIATE_TEST_SUITE_P(
        HostileNames, DropDownloadNames,
        testing::Values(
                NameCase{ "rightToLeftOverride",
                          "/a",
                          suggesting(QString::fromUtf16(u"invoice\u202Etxt.exe")),
                          {},
                          "invoicetxt.exe" },
                NameCase{ "everyKindOfFormatCharacter",
                          "/a",
                          suggesting(QString::fromUcs4(
                                  U"a\u200Eb\u2066c\u2069d\uFEFFe\u061Cf\U000E0001g\u00AD.txt")),
                          {},
                          "abcdefg.txt" },
                NameCase{ "formatCharactersInTheLink", "/in%E2%80%AEfo", {}, {}, "info" },
                NameCase{ "tooLongKeepsItsExtension",
                          "/a",
                          suggesting(repeated("a", 300) + ".pdf"),
                          {},
                          repeated("a", 251) + ".pdf" },
                NameCase{ "takenAtTheLongestNumbersWithinIt",
                          "/a",
                          suggesting(repeated("n", 251) + ".txt"),
                          { repeated("n", 251) + ".txt" },
                          repeated("n", 249) + " 2.txt" },
                NameCase{ "takenAtTheLongestGoesOn",
                          "/a",
                          suggesting(repeated("n", 251) + ".txt"),
                          { repeated("n", 251) + ".txt", repeated("n", 249) + " 2.txt" },
                          repeated("n", 249) + " 3.txt" },
                NameCase{ "takenAtTheLongestWithoutExtension",
                          "/a",
                          suggesting(repeated("m", 255)),
                          { repeated("m", 255) },
                          repeated("m", 253) + " 2" },
                NameCase{ "cutBetweenTwoByteCharacters",
                          "/a",
                          suggesting(repeated(QString(QChar(0xE9)), 200) + ".txt"),
                          {},
                          repeated(QString(QChar(0xE9)), 125) + ".txt" },
                NameCase{ "cutBetweenSurrogatePairs",
                          "/a",
                          suggesting("a" + repeated(kGrinning, 100) + ".txt"),
                          {},
                          "a" + repeated(kGrinning, 62) + ".txt" },
                NameCase{ "anExtensionTooLongToKeep",
                          "/a",
                          suggesting("a." + repeated("x", 300)),
                          {},
                          "a." + repeated("x", 253) },
                NameCase{
                        "aLongLinkName", "/" + QByteArray(300, 'l'), {}, {}, repeated("l", 255) }),
        [](const auto &info) { return std::string(info.param.name); });

// Numbering starts at 2, goes before the last extension and counts on past taken names: with
// download and download 2 present, the next is download 3. Of a suggested path only the part after
// the last slash or backslash counts. Leading dots and control characters go, and if nothing is
// left the name is download. So "sub/" gives download, while a link path ending in a slash still
// gives its last folder's name.
INSTANTIATE_TEST_SUITE_P(
        Names, DropDownloadNames,
        testing::Values(
                NameCase{ "linkNameWithEscapesRemoved",
                          "/files/my%20file.pdf",
                          {},
                          {},
                          "my file.pdf" },
                NameCase{ "linkWithTrailingSlash", "/files/folder/", {}, {}, "folder" },
                NameCase{ "escapesThatAreNoTextGiveDownload", "/files/%FF%FE", {}, {}, "download" },
                NameCase{ "rootGivesDownload", "/", {}, {}, "download" },
                NameCase{ "takenDownloadGoesOn",
                          "/",
                          {},
                          { "download", "download 2" },
                          "download 3" },
                NameCase{ "takenNameGetsANumber",
                          "/a",
                          "attachment; filename=report.pdf",
                          { "report.pdf" },
                          "report 2.pdf" },
                NameCase{ "nameWithoutExtension",
                          "/a",
                          "attachment; filename=notes",
                          { "notes", "notes 2" },
                          "notes 3" },
                NameCase{ "onlyTheLastExtensionIsSplit",
                          "/a",
                          "attachment; filename=archive.tar.gz",
                          { "archive.tar.gz" },
                          "archive.tar 2.gz" },
                NameCase{ "suggestedHiddenNameLosesItsDots",
                          "/a",
                          "attachment; filename=.profile",
                          { ".profile" },
                          "profile" },
                NameCase{ "hiddenLinkNameLosesItsDots", "/..bashrc", "", {}, "bashrc" },
                NameCase{ "onlyDotsIsDownload",
                          "/a",
                          "attachment; filename=\"...\"",
                          {},
                          "download" },
                NameCase{ "utf8Name",
                          "/a",
                          "attachment; filename*=UTF-8''%E2%82%AC.txt",
                          {},
                          "€.txt" },
                NameCase{ "parentSteps", "/a", "attachment; filename=\"../../evil\"", {}, "evil" },
                NameCase{ "absolutePath",
                          "/a",
                          "attachment; filename=\"/etc/passwd\"",
                          {},
                          "passwd" },
                NameCase{ "dotDot", "/a", "attachment; filename=\"..\"", {}, "download" },
                NameCase{ "dot", "/a", "attachment; filename=\".\"", {}, "download" },
                NameCase{ "endsInSlash", "/a", "attachment; filename=\"sub/\"", {}, "download" },
                NameCase{ "nestedPath", "/a", "attachment; filename=\"a/b/c.txt\"", {}, "c.txt" },
                NameCase{ "windowsPath",
                          "/a",
                          "attachment; filename=\"..\\\\..\\\\win.ini\"",
                          {},
                          "win.ini" },
                NameCase{ "controlCharacters",
                          "/a",
                          "attachment; filename*=UTF-8''x%00y%0A%1B.txt",
                          {},
                          "xy.txt" },
                NameCase{ "escapedSlashesInTheLink", "/x/..%2F..%2Fevil", {}, {}, "evil" }),
        [](const auto &info) { return std::string(info.param.name); });

TEST_F(DropDownload, ADownloadFromAnotherFileSystemLandsWholeUnderItsName)
{
    // The temporary file then cannot simply be renamed into the folder.
    auto temporaries = folderOnAnotherFileSystem(m_dir.path());
    if (!temporaries)
        GTEST_SKIP() << "no second file system";
    temporaries->setAutoRemove(true);
    const QByteArray body(3 * 1024 * 1024, 'b');
    m_server.route("/big", namedFile("attachment; filename=big.bin", body));
    m_dir.makeFile("in/taken.bin", "earlier");
    m_server.route("/taken", namedFile("attachment; filename=taken.bin", "later"));

    bool dropped = false;
    {
        // Qt takes its temporary folder from TMPDIR on Unix. The variable has to stay set until
        // both downloads are finished, which holds because dropLink settles before it returns.
        const ScopedEnvironmentVariable temporaryFolder("TMPDIR",
                                                        QFile::encodeName(temporaries->path()));
        dropped = dropLink("/big") && dropLink("/taken");
    }
    ASSERT_TRUE(dropped);
    // Sorted by name, the space in "taken 2.bin" comes before the dot in "taken.bin".
    EXPECT_EQ(names("in"), (QStringList{ "big.bin", "taken 2.bin", "taken.bin" }));
    EXPECT_EQ(contents("in/big.bin"), body);
    EXPECT_EQ(contents("in/taken.bin"), QByteArray("earlier"));
    EXPECT_EQ(contents("in/taken 2.bin"), QByteArray("later"));
    EXPECT_TRUE(QDir(temporaries->path()).isEmpty()) << "the temporary files are gone";
    EXPECT_EQ(m_beeps.count(), 0);
}

// An HTTP error is silent: the error page is not saved, and there is neither a toast nor a beep.
// That differs from a file that arrives but cannot be stored, which beeps.
TEST_F(DropDownload, AFailedRequestShowsNothing)
{
    m_server.route("/gone", Response{ 404, {}, "<html>no such page</html>" });
    ASSERT_TRUE(dropLink("/gone")) << "a link was found, so the drop was taken";
    EXPECT_TRUE(names("in").isEmpty());
    EXPECT_EQ(toastMessage(), std::nullopt);
    EXPECT_EQ(m_beeps.count(), 0);
    EXPECT_TRUE(m_changed.isEmpty());
}

TEST_F(DropDownload, AFolderThatCannotTakeTheFileBeeps)
{
    m_server.route("/a", namedFile("attachment; filename=x.bin"));
    // Mode 0555 leaves the folder listable but not writable, so the request succeeds and only
    // storing the file fails. Root ignores these bits, so the test counts on an ordinary user.
    m_dir.setPermissions("in", 0555);
    ASSERT_TRUE(dropLink("/a"));
    EXPECT_EQ(m_beeps.count(), 1);
    EXPECT_EQ(toastMessage(), std::nullopt);
    EXPECT_TRUE(m_changed.isEmpty());
    EXPECT_TRUE(names("in").isEmpty());
}

TEST_F(DropDownload, ALinkComesBeforeRichTextHtmlAndText)
{
    m_server.route("/page", namedFile("attachment; filename=page.html"));
    QMimeData data;
    data.setData("text/rtf", "{\\rtf1}");
    data.setHtml("<a href=x>x</a>");
    data.setText("x");
    ASSERT_TRUE(dropLink("/page", &data));
    EXPECT_EQ(names("in"), QStringList{ "page.html" });
    // One request and one file, page.html, show that the link was taken and the other formats were
    // left alone.
    EXPECT_EQ(m_server.requestCount(), 1);
}

TEST_F(DropDownload, TheFirstWebLinkIsTheOneDownloaded)
{
    m_server.route("/first", namedFile("attachment; filename=first"));
    m_server.route("/second", namedFile("attachment; filename=second"));
    QMimeData data;
    data.setUrls({ m_server.url("/first"), m_server.url("/second") });
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("in")));
    settle();
    EXPECT_EQ(names("in"), QStringList{ "first" });
    EXPECT_EQ(m_server.requestCount(), 1);
}

TEST_F(DropDownload, ALinkFromABrowserDragIsFound)
{
    m_server.route("/moz", namedFile("attachment; filename=from-browser.txt"));
    QMimeData data;
    // The browser format holds the address and the title on two lines, in UTF-16. No URL list is
    // set, so the link has to come from this format or from the plain text.
    const QString pairs = m_server.url("/moz").toString() + "\nThe title";
    QStringEncoder utf16(QStringConverter::Utf16LE);
    data.setData("text/x-moz-url", utf16(pairs));
    data.setText(m_server.url("/moz").toString());
    ASSERT_TRUE(PasteboardDropHandler::routeDrop(&data, m_dir.url("in")));
    settle();
    EXPECT_EQ(names("in"), QStringList{ "from-browser.txt" });
}

} // namespace
