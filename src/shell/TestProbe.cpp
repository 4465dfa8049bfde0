/*
 * Serves JSON snapshots of the running application over a local socket and keeps the history that
 * a snapshot alone would miss. The constructor starts recording toast messages and, through an
 * event filter on the application, shows and hides of browser windows. listen() then opens the
 * socket, and answer() replies to each client with what describe() reads at that moment. The
 * application object must exist before startIfRequested() runs, and requests are served from its
 * event loop.
 */
#include "TestProbe.h"

#include "BrowserState.h"
#include "RootView.h"
#include "ToastCard.h"
#include "ToastCenter.h"
#include "dragdrop/DragHostView.h"
#include "dragdrop/DropHighlight.h"
#include "windows/BrowserWindowTest.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QTabBar>
#include <QWidget>

namespace {

QJsonArray rectArray(const QRect &rect)
{
    return { rect.x(), rect.y(), rect.width(), rect.height() };
}

QJsonArray globalRect(const QWidget *widget)
{
    return rectArray(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}

// internalWinId() is 0 for a window without a native handle and, unlike winId(), does not create
// one, so taking a snapshot leaves the windows as they are. The id is then an empty string.
QString windowId(const QWidget *widget)
{
    const QWidget *window = widget->window();
    return window->internalWinId() ? QString::number(window->internalWinId()) : QString();
}

QJsonValue urlValue(const std::optional<QUrl> &url)
{
    return url ? QJsonValue(url->toString()) : QJsonValue();
}

// The tool tip, name and focus keys are left out when empty or false, so a client must read a
// missing key that way.
QJsonObject describeWidget(const QWidget *widget)
{
    QJsonObject item{ { QStringLiteral("class"), widget->metaObject()->className() },
                      { QStringLiteral("window"), windowId(widget) },
                      { QStringLiteral("rect"), globalRect(widget) } };
    if (!widget->toolTip().isEmpty())
        item.insert(QStringLiteral("toolTip"), widget->toolTip());
    if (!widget->objectName().isEmpty())
        item.insert(QStringLiteral("name"), widget->objectName());
    if (widget->hasFocus())
        item.insert(QStringLiteral("focus"), true);
    return item;
}

} // namespace

void TestProbe::startIfRequested()
{
    const QString path = qEnvironmentVariable(kEnvironmentVariable);
    if (path.isEmpty())
        return;
    auto *probe = new TestProbe(qApp);
    if (!probe->listen(path))
        delete probe;
}

TestProbe::TestProbe(QObject *parent)
    : QObject(parent)
{
    connect(&ToastCenter::shared(), &ToastCenter::currentChanged, this,
            [this](const std::optional<ToastCenter::Toast> &toast) {
                if (toast)
                    m_toasts.append(toast->message);
            });
    qApp->installEventFilter(this);
}

TestProbe::~TestProbe()
{
    // The probe started for the run is a child of the application, which is
    // gone by the time its children are deleted.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

// The server is a child of the probe, so on failure it goes away with the probe. On Unix a socket
// file already at the path is enough to make listen() fail.
bool TestProbe::listen(const QString &path)
{
    m_server = new QLocalServer(this);
    if (!m_server->listen(path))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, &TestProbe::answer);
    return true;
}

void TestProbe::answer()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Any line is a request; the answer is the snapshot at that moment.
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            // A request may arrive in pieces; nothing is answered until a newline is there.
            if (!socket->canReadLine())
                return;
            socket->readAll();
            socket->write(QJsonDocument(describe()).toJson(QJsonDocument::Compact));
            // Compact JSON contains no raw newline, so this one marks the end of the answer.
            socket->write("\n");
            // disconnectFromServer() waits for pending data to be written before it closes, so the
            // answer is not cut short.
            socket->disconnectFromServer();
        });
    }
}

bool TestProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        // QWindow objects get show and hide events too; the cast leaves them out, so one shown
        // window is not counted twice.
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow() && platform::BrowserWindowTest::passes(widget))
            ++(event->type() == QEvent::Show ? m_browserShows : m_browserHides);
    }
    return QObject::eventFilter(watched, event);
}

// Reads everything afresh: first the shared state and the counters, then the top-level windows
// with the entries of open menus, then the visible child widgets.
QJsonObject TestProbe::describe() const
{
    const BrowserState &state = BrowserState::shared();
    QJsonArray selected;
    for (const QUrl &url : state.selectedURLs())
        selected.append(url.toString());
    const QJsonObject stateObject{ { QStringLiteral("currentURL"), state.currentURL().toString() },
                                   { QStringLiteral("selection"), urlValue(state.selection()) },
                                   { QStringLiteral("selectedURLs"), selected } };

    const auto &current = ToastCenter::shared().current();
    QJsonObject snapshot{
        { QStringLiteral("pid"), QCoreApplication::applicationPid() },
        { QStringLiteral("state"), stateObject },
        { QStringLiteral("toasts"), QJsonArray::fromStringList(m_toasts) },
        { QStringLiteral("toast"), current ? QJsonValue(current->message) : QJsonValue() },
        { QStringLiteral("browserShows"), m_browserShows },
        { QStringLiteral("browserHides"), m_browserHides },
        // A drag of ours holds its drag object on the application while it
        // runs.
        { QStringLiteral("dragging"),
          qApp->findChild<QDrag *>(QString(), Qt::FindDirectChildrenOnly) != nullptr },
    };

    QJsonArray windows;
    QJsonArray menus;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Hidden windows are listed too, marked by "visible". The geometry leaves out the window
        // frame, and the frame rectangle includes it.
        QJsonObject item{ { QStringLiteral("id"), windowId(window) },
                          { QStringLiteral("class"), window->metaObject()->className() },
                          { QStringLiteral("title"), window->windowTitle() },
                          { QStringLiteral("visible"), window->isVisible() },
                          { QStringLiteral("active"), window->isActiveWindow() },
                          { QStringLiteral("browser"),
                            platform::BrowserWindowTest::passes(window) },
                          { QStringLiteral("geometry"), rectArray(window->geometry()) },
                          { QStringLiteral("frame"), rectArray(window->frameGeometry()) } };
        windows.append(item);
        auto *menu = qobject_cast<QMenu *>(window);
        if (!menu || !menu->isVisible())
            continue;
        QJsonArray entries;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator() || !action->isVisible())
                continue;
            // actionGeometry() is relative to the menu: an entry at (4, 30) in a menu whose corner
            // is at (100, 200) is reported at (104, 230).
            const QRect rect = menu->actionGeometry(action);
            entries.append(QJsonObject{
                    { QStringLiteral("text"), action->text() },
                    { QStringLiteral("enabled"), action->isEnabled() },
                    { QStringLiteral("rect"),
                      rectArray(QRect(menu->mapToGlobal(rect.topLeft()), rect.size())) } });
        }
        menus.append(QJsonObject{ { QStringLiteral("window"), windowId(menu) },
                                  { QStringLiteral("items"), entries } });
    }
    snapshot.insert(QStringLiteral("windows"), windows);
    snapshot.insert(QStringLiteral("menus"), menus);

    QJsonArray widgets;
    for (QWidget *widget : QApplication::allWidgets()) {
        // Windows were listed above. isVisible() is also true for a widget covered by another or
        // scrolled out of view, so being listed does not mean it can be clicked.
        if (widget->isWindow() || !widget->isVisible())
            continue;
        // The first matching branch takes the widget, so a special case for some kind of button
        // would have to stand before the QAbstractButton branch.
        if (auto *item = qobject_cast<DragHostView *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("url"), urlValue(item->url()));
            widgets.append(entry);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("text"), button->text());
            if (button->isCheckable())
                entry.insert(QStringLiteral("checked"), button->isChecked());
            widgets.append(entry);
        } else if (auto *field = qobject_cast<QLineEdit *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("text"), field->text());
            entry.insert(QStringLiteral("placeholder"), field->placeholderText());
            widgets.append(entry);
        } else if (auto *highlight = qobject_cast<DropHighlight *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("ring"), highlight->ringOpacity());
            entry.insert(QStringLiteral("fill"), highlight->fillOpacity());
            // The highlight's URL is known only through its parent item; with another kind of
            // parent the key is missing.
            if (auto *item = qobject_cast<DragHostView *>(widget->parentWidget()))
                entry.insert(QStringLiteral("url"), urlValue(item->url()));
            widgets.append(entry);
        } else if (auto *root = qobject_cast<RootView *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("mini"), root->isShowingMini());
            entry.insert(QStringLiteral("crossFading"), root->isCrossFading());
            widgets.append(entry);
        } else if (auto *card = qobject_cast<ToastCard *>(widget)) {
            QJsonObject entry = describeWidget(widget);
            entry.insert(QStringLiteral("presence"), card->presence());
            entry.insert(QStringLiteral("text"),
                         card->toast() ? card->toast()->message : QString());
            widgets.append(entry);
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int i = 0; i < tabs->count(); ++i) {
                const QRect rect = tabs->tabRect(i);
                // Each tab gets its own entry, and inserting "rect" again replaces the rectangle
                // of the whole bar with that of the tab; a bar with three tabs gives three
                // entries.
                QJsonObject entry = describeWidget(widget);
                entry.insert(QStringLiteral("text"), tabs->tabText(i));
                entry.insert(QStringLiteral("rect"),
                             rectArray(QRect(tabs->mapToGlobal(rect.topLeft()), rect.size())));
                widgets.append(entry);
            }
        } else if (QByteArrayView(widget->metaObject()->className()).contains("Recorder")) {
            // Recorders are found by a piece of their class name, which for a class in a namespace
            // includes the namespace; renaming the class would drop them from the snapshot.
            widgets.append(describeWidget(widget));
        }
    }
    snapshot.insert(QStringLiteral("widgets"), widgets);
    return snapshot;
}
