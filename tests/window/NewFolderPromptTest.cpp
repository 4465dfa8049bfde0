/*
 * Puts the new-folder prompt over a plain window and drives it as a user would: a request goes in
 * through the shared coordinator, keys and clicks come from QTest, and the outcome is read from
 * the widgets, the alert and beep recorders and a temporary directory. Deferred work waits on a
 * manual clock, so the helpers run what is pending before a test looks at the result. The
 * coordinator outlives a single test, which is why teardown clears what a test left in it.
 */
#include "NewFolderPrompt.h"

#include "AutoSelectingTextField.h"
#include "BrowserState.h"
#include "NewFolderCoordinator.h"
#include "TestDir.h"
#include "testing/AlertRecorder.h"
#include "testing/BeepRecorder.h"
#include "testing/ManualClock.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using platform::ManualClock;

namespace {

/// A browser stand-in with the prompt over it, shown and active, and the
/// shared coordinator left idle afterwards.
class NewFolderPromptTest : public testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(700, 450);
        prompt = new NewFolderPrompt(coordinator, &window);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        // A test may end with items waiting to be moved or with the prompt still open. Left in the
        // shared coordinator, either would carry over into the next test.
        coordinator.setPendingMove({});
        coordinator.setPromptingIn(std::nullopt);
    }

    void type(Qt::Key key)
    {
        // Keys go to the window and not to a chosen widget, so the focus decides who gets them.
        // That makes the tests cover the prompt's focus handling too.
        QTest::keyClick(window.windowHandle(), key, Qt::NoModifier);
        clock.runPending();
    }
    void typeText(const QString &text)
    {
        // The conversion limits the text to Latin-1, since any other character turns into a null
        // one.
        for (QChar c : text)
            QTest::keyClick(window.windowHandle(), c.toLatin1());
        clock.runPending();
    }
    void openPrompt(const QUrl &folder)
    {
        coordinator.prompt(folder);
        clock.runPending();
    }

    // Declared ahead of the window, so the clock and the recorders are destroyed after it and
    // after the prompt inside it.
    ManualClock clock;
    platform::AlertRecorder alerts;
    platform::BeepRecorder beeps;
    TestDir dir;
    NewFolderCoordinator &coordinator{ NewFolderCoordinator::shared() };
    QWidget window;
    NewFolderPrompt *prompt{ nullptr };
};

TEST_F(NewFolderPromptTest, ShowsOnlyWhileAFolderIsAskedForWithTheProposalSelected)
{
    EXPECT_FALSE(prompt->isVisible());
    // Takes the plain name, so the proposal has to move on to "untitled folder 2".
    dir.makeFolder(QStringLiteral("untitled folder"));
    openPrompt(dir.url());
    ASSERT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->geometry(), window.rect());
    EXPECT_EQ(prompt->card()->width(), 320);
    EXPECT_EQ(prompt->titleLabel()->text(), QStringLiteral("New Folder"));
    EXPECT_EQ(prompt->messageLabel()->text(),
              QStringLiteral("Name of new folder in “%1”:").arg(QDir(dir.path()).dirName()));
    EXPECT_EQ(prompt->nameField()->text(), QStringLiteral("untitled folder 2"));
    EXPECT_TRUE(prompt->nameField()->hasFocus());
    EXPECT_EQ(prompt->nameField()->selectedText(), QStringLiteral("untitled folder 2"));

    typeText(QStringLiteral("Reports"));
    EXPECT_EQ(prompt->name(), QStringLiteral("Reports")) << "typing replaces the proposal";
    QTest::mouseClick(prompt->createButton(), Qt::LeftButton);
    clock.runPending();
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(QFileInfo(dir.path(QStringLiteral("Reports"))).isDir());
}

TEST_F(NewFolderPromptTest, NamesTheRootBySlashAndTakesANewProposalWhileShown)
{
    openPrompt(QUrl(QStringLiteral("file:///")));
    EXPECT_EQ(prompt->messageLabel()->text(), QStringLiteral("Name of new folder in “/”:"));
    typeText(QStringLiteral("abc"));
    dir.makeFolder(QStringLiteral("New Folder With Items"));
    // This second request arrives while the prompt is open with "abc" typed. The new proposal
    // replaces that text, and as its plain name is taken, it ends in 2.
    coordinator.promptWithSelection(dir.url(), { dir.url(QStringLiteral("x")) });
    clock.runPending();
    EXPECT_EQ(prompt->name(), QStringLiteral("New Folder With Items 2"));
    EXPECT_EQ(prompt->nameField()->text(), QStringLiteral("New Folder With Items 2"));
}

TEST_F(NewFolderPromptTest, CreateIsDisabledForABlankNameAndReturnThenCreatesNothing)
{
    openPrompt(dir.url());
    EXPECT_TRUE(prompt->createButton()->isEnabled());
    // The whole proposal is still selected, so one Backspace empties the field.
    type(Qt::Key_Backspace);
    EXPECT_FALSE(prompt->createButton()->isEnabled()) << "empty";
    typeText(QStringLiteral("   "));
    EXPECT_FALSE(prompt->createButton()->isEnabled()) << "blanks only";
    typeText(QStringLiteral("x"));
    EXPECT_TRUE(prompt->createButton()->isEnabled());
    // Takes the "x" away again and leaves the three blanks, so the name is blank for both Return
    // presses below.
    type(Qt::Key_Backspace);

    // With the focus off the field, Return goes to the default button, which is disabled. In the
    // field the same key closes the prompt, without a folder, an alert or a beep being asked for.
    prompt->cancelButton()->setFocus();
    type(Qt::Key_Return);
    EXPECT_TRUE(prompt->isVisible()) << "the disabled default button does nothing";
    prompt->nameField()->setFocus();
    type(Qt::Key_Return);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(beeps.count(), 0);
}

TEST_F(NewFolderPromptTest, ReturnInTheFieldCreatesTheTypedName)
{
    openPrompt(dir.url());
    typeText(QStringLiteral("Plans"));
    type(Qt::Key_Return);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(QFileInfo(dir.path(QStringLiteral("Plans"))).isDir());
}

TEST_F(NewFolderPromptTest, EscapeTheCancelButtonAndTheBackdropCancelButNotTheCard)
{
    // The file is never made: cancelling has to drop the URL before anything is done with it.
    const QList<QUrl> items{ dir.url(QStringLiteral("a.txt")) };
    coordinator.promptWithSelection(dir.url(), items);
    clock.runPending();
    ASSERT_TRUE(prompt->isVisible());
    type(Qt::Key_Escape);
    EXPECT_FALSE(prompt->isVisible());
    EXPECT_TRUE(coordinator.pendingMove().isEmpty()) << "the items to move in are dropped";
    EXPECT_FALSE(coordinator.promptingIn().has_value());

    openPrompt(dir.url());
    QTest::mouseClick(prompt->cancelButton(), Qt::LeftButton);
    // Checked without running the clock, so the click itself has to hide the prompt.
    EXPECT_FALSE(prompt->isVisible());

    openPrompt(dir.url());
    // The prompt fills the window, so a point in the card's geometry serves as a window position
    // too. Five pixels in from the corner is on the card but clear of its controls.
    const QPoint onCard = prompt->card()->geometry().topLeft() + QPoint(5, 5);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onCard);
    EXPECT_TRUE(prompt->isVisible()) << "a click on the card keeps the prompt";
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(prompt->isVisible()) << "a click on the dimmed area cancels";
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(NewFolderPromptTest, AFailedCreationClosesThePromptAfterTheAlert)
{
    // The name is already in use, so the creation fails and the alert path is taken.
    dir.makeFolder(QStringLiteral("Taken"));
    openPrompt(dir.url());
    typeText(QStringLiteral("Taken"));
    type(Qt::Key_Return);
    EXPECT_FALSE(prompt->isVisible());
    ASSERT_EQ(alerts.alerts().size(), 1u);
    EXPECT_EQ(alerts.alerts().front().message, QStringLiteral("Couldn't create folder"));
}

} // namespace
