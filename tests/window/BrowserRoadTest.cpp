/*
 * Walks one long scenario through the complete browser: listing, opening, going back, switching
 * views, searching, making a folder, dropping a file and jumping to a typed path. The steps share
 * one home folder and one browser state, so each builds on what the earlier ones left on disk and
 * on screen, and their order matters. Input goes in as key, mouse and drag events, and results are
 * read from the state, the watcher, the visible view and the disk. Time is virtual: delays pass
 * when the fixture's clock is advanced.
 */
#include "AutoSelectingTextField.h"
#include "BrowserFixture.h"
#include "BrowserToolbar.h"
#include "FileBrowserView.h"
#include "GoToFolderBar.h"
#include "NewFolderCoordinator.h"
#include "NewFolderPrompt.h"
#include "NoAutoFocusSearchField.h"
#include "NoAutoFocusTextField.h"
#include "PathHistoryStore.h"
#include "QtPrinters.h"
#include "Sidebar.h"
#include "SidebarRow.h"
#include "views/ColumnsView.h"
#include "views/FileListView.h"
#include "views/IconGridView.h"
#include "views/ItemCell.h"

#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

#include <chrono>

namespace {

using namespace std::chrono_literals;

/// The whole browser in its floating panel over a real home, walked as a
/// user walks it, with real key and mouse events only.
class BrowserRoadTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        // Three folders and one file directly in the home give the "4 items" that the test counts
        // from.
        make({ "Documents/report.txt", "Downloads/", "Projects/", "notes.txt" });
        m_browser
                = host(new FileBrowserView(state(), watcher(), settings(), recents(), favorites()));
    }

    // Null while the browser shows another mode, since the content is then no FileListView. It is
    // looked up anew on each call because switching modes changes the content.
    FileListView *list() const { return qobject_cast<FileListView *>(m_browser->content()); }

    QStringList shown() const
    {
        QStringList names;
        // Without a list the result is empty, which looks the same as an empty folder; the test
        // therefore asserts list() before it relies on names.
        if (FileListView *view = list()) {
            for (const FileEntry &entry : view->entries())
                names << platform::FileURL::lastPathComponent(entry.url);
        }
        return names;
    }

    // Gives -1 for a name that is not shown.
    int rowOf(const QString &name) const { return int(shown().indexOf(name)); }

    QString count() const { return m_browser->itemCountLabel()->text(); }

    SidebarRow *favoriteRow(const QString &title) const
    {
        for (SidebarRow *row : m_browser->sidebar()->favoriteRows()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }

    FileBrowserView *m_browser{ nullptr };
};

TEST_F(BrowserRoadTest, AUsersRoadThroughTheBrowser)
{
    // The browser starts at home in the columns mode; Command-2 lists it.
    ASSERT_EQ(state().currentURL(), homeURL());
    EXPECT_EQ(m_browser->contentKind(), FileBrowserView::Content::columns);
    type(Qt::Key_2, Qt::ControlModifier);
    // Fatal on failure, because the double-click below dereferences list().
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(shown(), QStringList({ "Documents", "Downloads", "Projects", "notes.txt" }));
    EXPECT_EQ(count(), QStringLiteral("4 items"));

    // Open a folder by double-click.
    doubleClick(list()->itemCell(rowOf(QStringLiteral("Documents"))));
    EXPECT_EQ(state().currentURL(), homeURL("Documents/"));
    EXPECT_EQ(watcher().watchedURL(), homeURL("Documents/"));
    EXPECT_EQ(shown(), QStringList{ "report.txt" });
    EXPECT_EQ(count(), QStringLiteral("1 item"));

    // Go back.
    type(Qt::Key_BracketLeft, Qt::ControlModifier);
    EXPECT_EQ(state().currentURL(), homeURL());
    EXPECT_EQ(count(), QStringLiteral("4 items"));
    EXPECT_TRUE(m_browser->toolbar()->forwardButton()->isEnabled());

    // Switch views.
    type(Qt::Key_1, Qt::ControlModifier);
    EXPECT_NE(qobject_cast<IconGridView *>(m_browser->content()), nullptr);
    type(Qt::Key_3, Qt::ControlModifier);
    EXPECT_NE(qobject_cast<ColumnsView *>(m_browser->content()), nullptr);
    EXPECT_EQ(count(), QStringLiteral("4 items"));
    type(Qt::Key_2, Qt::ControlModifier);
    ASSERT_NE(list(), nullptr);

    // Search.
    type(Qt::Key_F, Qt::ControlModifier);
    QLineEdit *search = m_browser->toolbar()->searchField()->field();
    ASSERT_TRUE(search->hasFocus());
    typeText(QStringLiteral("NOTE"));
    EXPECT_EQ(state().searchText(), QStringLiteral("NOTE"));
    // Upper-case "NOTE" finds "notes.txt", so the match ignores case while the state keeps the
    // text as typed.
    EXPECT_EQ(shown(), QStringList{ "notes.txt" });
    EXPECT_EQ(count(), QStringLiteral("1 item"));
    // One Backspace for each of the four letters of "NOTE" empties the search, and the full count
    // returns.
    for (int i = 0; i < 4; ++i)
        type(Qt::Key_Backspace);
    EXPECT_EQ(count(), QStringLiteral("4 items"));
    type(Qt::Key_Return);
    EXPECT_FALSE(search->hasFocus());

    // Make a new folder through the prompt.
    type(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    NewFolderPrompt *prompt = m_browser->newFolderPrompt();
    ASSERT_TRUE(prompt->isVisible());
    ASSERT_TRUE(prompt->nameField()->hasFocus());
    typeText(QStringLiteral("Reports"));
    EXPECT_EQ(prompt->name(), QStringLiteral("Reports")) << "the proposal was selected";
    type(Qt::Key_Return);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(QFileInfo(homePath("Reports")).isDir());
    EXPECT_EQ(shown(),
              QStringList({ "Documents", "Downloads", "Projects", "Reports", "notes.txt" }));
    EXPECT_EQ(state().selection(), homeURL("Reports/")) << "the new folder is selected";
    EXPECT_EQ(count(), QStringLiteral("5 items"));

    // Drop a file onto a sidebar favorite, resting on it until it opens.
    SidebarRow *documents = favoriteRow(QStringLiteral("Documents"));
    ASSERT_NE(documents, nullptr);
    // The drag events keep a pointer to this data rather than a copy, so it has to outlive both
    // the enter and the drop.
    QMimeData data;
    data.setUrls({ homeURL("notes.txt") });
    QDragEnterEvent enter(documents->rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
                          Qt::LeftButton, {});
    QApplication::sendEvent(documents, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // Virtual time stands in for the pointer resting on the row, so the test waits for nothing
    // here.
    m_clock.advance(950ms);
    EXPECT_EQ(state().currentURL(), homeURL("Documents/")) << "the favorite sprang open";
    QDropEvent drop(QPointF(documents->rect().center()), Qt::CopyAction | Qt::MoveAction, &data,
                    Qt::LeftButton, {});
    QApplication::sendEvent(documents, &drop);
    m_clock.runPending();
    // Copy and move were both offered; the file's absence from the home shows that the drop moved
    // it. The favorite had already sprung open, so the list now shows Documents with the new file
    // beside report.txt.
    EXPECT_TRUE(QFileInfo::exists(homePath("Documents/notes.txt")));
    EXPECT_FALSE(QFileInfo::exists(homePath("notes.txt")));
    EXPECT_EQ(shown(), QStringList({ "notes.txt", "report.txt" }));
    EXPECT_EQ(count(), QStringLiteral("2 items"));

    // Open the go-to bar and jump to a typed path.
    type(Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    // Lets the opening animation run its course before the bar's state is checked.
    m_clock.advance(GoToFolderBar::kAnimation);
    GoToFolderBar *bar = m_browser->goToBar();
    ASSERT_TRUE(bar->isOpen());
    ASSERT_TRUE(bar->field()->hasFocus());
    EXPECT_EQ(bar->text(), homePath("Documents") + u'/');
    // The bar opens with the current folder's path in it, so that text is selected first and the
    // typing replaces it instead of extending it.
    type(Qt::Key_A, Qt::ControlModifier);
    typeText(QStringLiteral("~/Pro"));
    // Of the home's folders Documents, Downloads, Projects and Reports, just one begins with
    // "Pro".
    EXPECT_EQ(bar->suggestions(), QList<QUrl>{ homeURL("Projects/") });
    typeText(QStringLiteral("jects"));
    type(Qt::Key_Return);
    EXPECT_FALSE(bar->isOpen());
    EXPECT_EQ(state().currentURL(), homeURL("Projects/"));
    // The newest history entry is written with "~" for the home and without the trailing slash
    // that the URL has.
    EXPECT_EQ(PathHistoryStore::shared().combined().value(0), QStringLiteral("~/Projects"));
    EXPECT_EQ(watcher().watchedURL(), homeURL("Projects/"));
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_EQ(count(), QStringLiteral("0 items"));
    // Covers the whole walk: none of the steps above may have beeped.
    EXPECT_EQ(m_beeps.count(), 0);
}

} // namespace
