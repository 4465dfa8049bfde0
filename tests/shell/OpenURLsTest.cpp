/*
 * Hands lists of URLs to the delegate's application() call and checks what the shared BrowserState
 * holds afterwards: current folder, selection and back stack. A table pairs each input with its
 * expected outcome, and one loop puts them all through the same steps: launch, hide the browser,
 * pass the URLs, compare. The folder tree is built once for all cases, whereas the delegate and
 * the shared instances are thrown away after each one, so history and selection can't leak into
 * the next.
 */
#include "ShellFixture.h"

#include "TestDir.h"
#include "TestEnvironment.h"
#include "testing/SharedInstancesReset.h"

namespace {

class OpenURLsTest : public ShellFixture
{
protected:
    BrowserState &state() { return BrowserState::shared(); }
};

} // namespace

TEST_F(OpenURLsTest, EachExistingItemIsVisitedInTurnAndTheBrowserShowsOnce)
{
    TestDir dir;
    dir.makeFile(QStringLiteral("Docs/report.txt"));
    dir.makeFile(QStringLiteral("Music/song.ogg"));
    dir.makeFolder(QStringLiteral("Empty"));
    // Folder URLs carry a trailing slash here and the results are compared with these, so a folder
    // passed without one must come out in this form.
    const QUrl docs = dir.url(QStringLiteral("Docs/"));
    const QUrl music = dir.url(QStringLiteral("Music/"));
    const QUrl report = dir.url(QStringLiteral("Docs/report.txt"));
    const QUrl song = dir.url(QStringLiteral("Music/song.ogg"));
    const QUrl home = TestEnvironment::homeURL();

    const struct
    {
        const char *name;
        bool popoverMode;
        QList<QUrl> urls;
        QUrl current;
        // Without a value nothing may be selected, and the loop then expects selectedURLs() to be
        // empty too.
        std::optional<QUrl> selection;
        // Oldest first: home, then docs, then music as the current folder leaves { home, docs }.
        // The missing gone.txt adds no entry.
        QList<QUrl> backStack;
    } cases[] = {
        { "a file: its folder, with it selected", false, { report }, docs, report, { home } },
        { "a folder written without its slash",
          false,
          { QUrl::fromLocalFile(dir.path(QStringLiteral("Music"))) },
          music,
          std::nullopt,
          { home } },
        { "a path with dot segments",
          false,
          { QUrl::fromLocalFile(dir.path(QStringLiteral("Empty/../Docs/./report.txt"))) },
          docs,
          report,
          { home } },
        { "the current folder: nothing moves", false, { home }, home, std::nullopt, {} },
        { "several: the last one's folder, the earlier ones behind it",
          true,
          { docs, song, QUrl::fromLocalFile(dir.path(QStringLiteral("gone.txt"))) },
          music,
          song,
          { home, docs } },
        { "all missing: the browser still shows",
          false,
          { QUrl::fromLocalFile(dir.path(QStringLiteral("gone"))),
            QUrl::fromLocalFile(dir.path(QStringLiteral("Docs/gone.txt"))) },
          home,
          std::nullopt,
          {} },
        { "none at all", true, {}, home, std::nullopt, {} },
        { "a web address is not a path",
          false,
          { QUrl(QStringLiteral("https://example.org/")) },
          home,
          std::nullopt,
          {} },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings().setPopoverMode(c.popoverMode);
        launch();
        // The expected back stacks count from home, so a launch that ends elsewhere stops the test
        // here.
        ASSERT_EQ(state().currentURL(), home);
        // Start from a hidden browser.
        if (delegate().panel())
            delegate().panel()->orderOut();
        if (delegate().popover())
            delegate().popover()->performClose();

        delegate().application(c.urls);
        EXPECT_EQ(state().currentURL(), c.current);
        EXPECT_EQ(state().selection(), c.selection);
        EXPECT_EQ(state().selectedURLs(), c.selection ? QSet<QUrl>{ *c.selection } : QSet<QUrl>{});
        EXPECT_EQ(state().backStack(), c.backStack);
        EXPECT_EQ(c.popoverMode ? popoverShown() : panelShown(), true);
        // The next case starts from a fresh browser state.
        m_delegate.reset();
        platform::SharedInstancesReset::resetAll();
    }
}
