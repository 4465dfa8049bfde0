/*
 * Talks to the test probe over its local socket, as an outside client would, and compares the JSON
 * answer with the live objects in the same process. Each test makes a probe listen on a socket
 * inside its own temporary directory, brings widgets or shared state into a known condition, then
 * calls ask() for a snapshot and picks entries out with widgetWith(). Every ask() opens a new
 * connection, so a snapshot shows the moment of that call and has to be fetched again after a
 * change.
 */
#include "TestProbe.h"
#include "AppSettings.h"
#include "BrowserState.h"
#include "DirectoryWatcher.h"
#include "PickerPanel.h"
#include "RootView.h"
#include "ScopedEnvironmentVariable.h"
#include "ShellServices.h"
#include "TestDir.h"
#include "ToastCard.h"
#include "ToastCenter.h"
#include "dragdrop/DragHostView.h"
#include "dragdrop/DropHighlight.h"

#include <QApplication>
#include <QDrag>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// What a client of the socket gets for one request line.
QJsonObject ask(const QString &path)
{
    // Any failure, be it no connection, no complete line in time or text that is not a JSON
    // object, ends in an empty object. Tests that rely on the contents should first check that the
    // answer is not empty.
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("describe\n");
    QByteArray answer;
    // qWaitFor keeps the event loop running while it waits, which the probe needs in order to
    // answer from this same process. A plain blocking read would hold it up.
    const bool answered = QTest::qWaitFor(
            [&] {
                // The answer may arrive in pieces. They are gathered until the closing newline,
                // which marks the end of the one-line reply.
                answer += socket.readAll();
                return answer.endsWith('\n');
            },
            5000);
    return answered ? QJsonDocument::fromJson(answer).object() : QJsonObject();
}

QJsonObject widgetWith(const QJsonObject &snapshot, const QString &key, const QString &value,
                       const QString &className = {})
{
    // Returns the first match, or an empty object if there is none. An empty class name accepts
    // every class. A missing key reads as an empty string, so searching for an empty value would
    // also match entries that lack the key.
    for (const QJsonValue &widget : snapshot.value(QStringLiteral("widgets")).toArray()) {
        const QJsonObject entry = widget.toObject();
        if (entry.value(key).toString() == value
            && (className.isEmpty()
                || entry.value(QStringLiteral("class")).toString() == className))
            return entry;
    }
    return {};
}

QJsonArray rectOf(const QWidget &widget)
{
    // Global coordinates of the widget's own area, in the order x, y, width, height. Child widgets
    // are thus compared by their place on the screen, not in their parent.
    const QPoint origin = widget.mapToGlobal(QPoint(0, 0));
    return { origin.x(), origin.y(), widget.width(), widget.height() };
}

} // namespace

TEST(TestProbe, AnswersWithTheBrowserStateTheToastsAndWhereTheControlsAre)
{
    TestDir dir;
    const QUrl folder = dir.url(QStringLiteral("Work/"));
    dir.makeFile(QStringLiteral("Work/notes.txt"));
    const QUrl file = dir.url(QStringLiteral("Work/notes.txt"));

    TestProbe probe;
    const QString socketPath = dir.path(QStringLiteral("probe"));
    ASSERT_TRUE(probe.listen(socketPath));

    BrowserState::shared().navigate(folder);
    BrowserState::shared().selectSingle(file);
    // Two toasts, so that the list with its order can be told from the single current toast, which
    // is the later one.
    ToastCenter::shared().show(QStringLiteral("Moved 1 item"), QStringLiteral("folder"));
    ToastCenter::shared().show(QStringLiteral("Copied 2 items"), QStringLiteral("folder"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Probe test"));
    auto *layout = new QVBoxLayout(&window);
    // Made without a parent: adding it to the layout makes it a child of the window, which deletes
    // it at the end. The same goes for the other widgets added below.
    auto *button = new QPushButton(QStringLiteral("Install…"));
    button->setToolTip(QStringLiteral("Installs the tool"));
    layout->addWidget(button);
    auto *item = new DragHostView;
    item->setUrl(file);
    item->setMinimumSize(100, 24);
    layout->addWidget(item);
    // The highlight is a child of the item and has no address set here, yet its entry is expected
    // to carry the item's.
    auto *highlight = new DropHighlight(item);
    highlight->setOpacities(1.0, 0.15);
    auto *card = new ToastCard;
    card->setObjectName(QStringLiteral("standalone"));
    card->setToast(ToastCenter::shared().current());
    card->setPresence(0.5);
    card->setMinimumSize(ToastCard::cardWidth, ToastCard::cardHeight);
    layout->addWidget(card);
    const ShellServices services;
    auto *root = new RootView(BrowserState::shared(), DirectoryWatcher::shared(),
                              AppSettings::shared(), services);
    layout->addWidget(root);
    auto *hiddenItem = new DragHostView;
    hiddenItem->setUrl(folder);
    layout->addWidget(hiddenItem);
    // Hidden explicitly before the window is shown. Showing a parent also shows its children,
    // except those that were hidden this way.
    hiddenItem->hide();
    window.show();
    // The rectangles below are compared with live geometry, so the window has to be on screen and
    // laid out before the snapshot is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QJsonObject snapshot = ask(socketPath);
    ASSERT_FALSE(snapshot.isEmpty());

    const QJsonObject state = snapshot.value(QStringLiteral("state")).toObject();
    EXPECT_EQ(state.value(QStringLiteral("currentURL")).toString(), folder.toString());
    EXPECT_EQ(state.value(QStringLiteral("selection")).toString(), file.toString());
    EXPECT_EQ(state.value(QStringLiteral("selectedURLs")).toArray(), QJsonArray{ file.toString() });

    EXPECT_EQ(snapshot.value(QStringLiteral("toasts")).toArray(),
              (QJsonArray{ QStringLiteral("Moved 1 item"), QStringLiteral("Copied 2 items") }));
    EXPECT_EQ(snapshot.value(QStringLiteral("toast")).toString(), QStringLiteral("Copied 2 items"));

    const QJsonObject buttonEntry
            = widgetWith(snapshot, QStringLiteral("text"), QStringLiteral("Install…"));
    EXPECT_EQ(buttonEntry.value(QStringLiteral("toolTip")).toString(),
              QStringLiteral("Installs the tool"));
    EXPECT_EQ(buttonEntry.value(QStringLiteral("rect")).toArray(), rectOf(*button));

    // The class is needed here because the highlight on this item reports the same address;
    // without it the search could return either entry.
    const QJsonObject itemEntry = widgetWith(snapshot, QStringLiteral("url"), file.toString(),
                                             QStringLiteral("DragHostView"));
    EXPECT_EQ(itemEntry.value(QStringLiteral("rect")).toArray(), rectOf(*item));
    const QJsonObject highlightEntry
            = widgetWith(snapshot, QStringLiteral("class"), QStringLiteral("DropHighlight"));
    EXPECT_EQ(highlightEntry.value(QStringLiteral("url")).toString(), file.toString());
    EXPECT_EQ(highlightEntry.value(QStringLiteral("ring")).toDouble(), 1.0);
    // 0.15 has no exact binary form, so this exact comparison needs the number to come through the
    // JSON text as the same double.
    EXPECT_EQ(highlightEntry.value(QStringLiteral("fill")).toDouble(), 0.15);
    // The root view's overlay has cards of its own.
    const QJsonObject cardEntry
            = widgetWith(snapshot, QStringLiteral("name"), QStringLiteral("standalone"),
                         QStringLiteral("ToastCard"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("text")).toString(), QStringLiteral("Copied 2 items"));
    EXPECT_EQ(cardEntry.value(QStringLiteral("presence")).toDouble(), 0.5);
    const QJsonObject rootEntry
            = widgetWith(snapshot, QStringLiteral("class"), QStringLiteral("RootView"));
    // Compared with the root view's own answer rather than a fixed value, since the mode is not
    // set by this test.
    EXPECT_EQ(rootEntry.value(QStringLiteral("mini")).toBool(), root->isShowingMini());
    EXPECT_FALSE(rootEntry.value(QStringLiteral("crossFading")).toBool());
    EXPECT_EQ(rootEntry.value(QStringLiteral("rect")).toArray(), rectOf(*root));
    // Only what is on screen is reported: a hidden item could not be reached.
    EXPECT_TRUE(widgetWith(snapshot, QStringLiteral("url"), folder.toString()).isEmpty());

    // The checks in the loop run only for the window with this title. Without the flag, a snapshot
    // that left the window out would pass unnoticed.
    bool listed = false;
    for (const QJsonValue &value : snapshot.value(QStringLiteral("windows")).toArray()) {
        const QJsonObject entry = value.toObject();
        if (entry.value(QStringLiteral("title")).toString() != QStringLiteral("Probe test"))
            continue;
        listed = true;
        EXPECT_TRUE(entry.value(QStringLiteral("visible")).toBool());
        // A plain QWidget is a window but not a browser host.
        EXPECT_FALSE(entry.value(QStringLiteral("browser")).toBool());
        EXPECT_EQ(entry.value(QStringLiteral("id")).toString(),
                  QString::number(window.internalWinId()));
    }
    EXPECT_TRUE(listed);
}

TEST(TestProbe, CountsTheShowsAndHidesOfTheBrowserWindowsOnly)
{
    TestDir dir;
    TestProbe probe;
    const QString socketPath = dir.path(QStringLiteral("probe"));
    ASSERT_TRUE(probe.listen(socketPath));

    PickerPanel panel;
    QWidget other;
    // Two rounds give the panel two shows and two hides, and the show after the loop makes it 3
    // and 2. Had the other window been counted too, the totals would be 5 and 4.
    for (int round = 0; round < 2; ++round) {
        panel.show();
        other.show();
        panel.hide();
        other.hide();
    }
    panel.show();

    const QJsonObject snapshot = ask(socketPath);
    EXPECT_EQ(snapshot.value(QStringLiteral("browserShows")).toInt(), 3);
    EXPECT_EQ(snapshot.value(QStringLiteral("browserHides")).toInt(), 2);
}

TEST(TestProbe, SaysWhileADragOfTheApplicationRuns)
{
    TestDir dir;
    TestProbe probe;
    const QString socketPath = dir.path(QStringLiteral("probe"));
    ASSERT_TRUE(probe.listen(socketPath));
    EXPECT_FALSE(ask(socketPath).value(QStringLiteral("dragging")).toBool());

    QWidget source;
    // The drag is never executed, so no drag loop blocks the test. That the object exists under
    // the application is enough for the probe to report it, and deleting it ends the report.
    auto *drag = new QDrag(&source);
    drag->setParent(qApp);
    EXPECT_TRUE(ask(socketPath).value(QStringLiteral("dragging")).toBool());
    delete drag;
    EXPECT_FALSE(ask(socketPath).value(QStringLiteral("dragging")).toBool());
}

TEST(TestProbe, StartsOnlyWhenTheEnvironmentNamesItsSocketAndOnlyOnce)
{
    TestDir dir;
    const QString socketPath = dir.path(QStringLiteral("probe"));
    {
        // The inner scope ends this setting of the variable before the next one is made.
        ScopedEnvironmentVariable unset(TestProbe::kEnvironmentVariable, QByteArray());
        TestProbe::startIfRequested();
        EXPECT_EQ(qApp->findChild<TestProbe *>(), nullptr);
    }

    ScopedEnvironmentVariable set(TestProbe::kEnvironmentVariable, socketPath.toUtf8());
    TestProbe::startIfRequested();
    // The probe is looked up among the children of the application object, which is also what
    // keeps it alive after startIfRequested() returns.
    ASSERT_NE(qApp->findChild<TestProbe *>(), nullptr);
    EXPECT_FALSE(ask(socketPath).isEmpty());

    // A second instance of the application finds the socket taken and
    // leaves the first one's probe answering.
    TestProbe::startIfRequested();
    EXPECT_EQ(qApp->findChildren<TestProbe *>().size(), 1);
    EXPECT_FALSE(ask(socketPath).isEmpty());
    // As a child of the application the probe would otherwise outlive this test and be found by
    // later lookups.
    delete qApp->findChild<TestProbe *>();
}
