/*
 * Runs the bar from open() to close(). Typed text, picked suggestions and history entries all pass
 * through the field into m_text, which drives the suggestion list, and commit() reads m_text to
 * navigate. While the bar is open a key monitor sees arrows and Return first and passes on what it
 * doesn't use. The m_text, m_suggestions and m_selected state must change together with the field
 * and the rows, so changes go through setText(), updateSuggestions() and highlight(). One
 * transition moves and fades the bar through placeBar().
 */
#include "GoToFolderBar.h"

#include "BrowserState.h"
#include "GoToSuggestionRow.h"
#include "GoToSuggestions.h"
#include "PathHistoryStore.h"
#include "SymbolImage.h"
#include "WindowColors.h"
#include "core/FileURL.h"
#include "desktop/Beep.h"
#include "events/KeyCode.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using platform::KeyCode::downArrow;
using platform::KeyCode::keypadEnter;
using platform::KeyCode::returnKey;
using platform::KeyCode::upArrow;

namespace {

constexpr int kSymbolSize = 14;

/// The location's path without a trailing slash, then "/": the root gives
/// "//", the Recents location "/recents/".
QString prefill(const QUrl &location)
{
    QString path = location.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path + u'/';
}

// The style sheet removes the frame's own border, so the line is just the background of a widget
// one pixel high.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
            QStringLiteral("QFrame { border: none; background: %1; }")
                    .arg(WindowColors::separator(parent->palette()).name(QColor::HexArgb)));
    return line;
}

} // namespace

// The bar lies in no layout of the browser; placeBar() sets its geometry. It starts hidden and
// without a monitor until open().
GoToFolderBar::GoToFolderBar(BrowserState &state, QWidget *browser)
    : QWidget(browser)
    , m_state(state)
    , m_transition([this](qreal presence) { placeBar(presence); })
{
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    // The bottom margin of one pixel leaves room for the separator that paintEvent() draws there.
    column->setContentsMargins(0, 0, 0, 1);
    column->setSpacing(0);

    auto *input = new QHBoxLayout;
    input->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    input->setSpacing(kSpacing);
    auto *symbol = new QLabel(this);
    symbol->setPixmap(SymbolImage::pixmap(QStringLiteral("arrow.right.circle"), kSymbolSize,
                                          WindowColors::secondary(palette()), devicePixelRatioF()));
    input->addWidget(symbol);

    m_field = new QLineEdit(this);
    m_field->setPlaceholderText(QStringLiteral("Go to folder (e.g. ~/Documents)"));
    // Only a real difference from m_text counts as typing. Code that sets m_text before the field
    // therefore causes no second lookup here.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &typed) {
        if (typed != m_text) {
            m_text = typed;
            updateSuggestions(typed);
        }
    });
    input->addWidget(m_field, 1);

    m_history = new QToolButton(this);
    m_history->setAutoRaise(true);
    m_history->setIcon(SymbolImage::icon(QStringLiteral("clock.arrow.circlepath"),
                                         WindowColors::secondary(palette())));
    m_history->setToolTip(QStringLiteral("Recent paths"));
    m_history->setPopupMode(QToolButton::InstantPopup);
    m_history->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_historyMenu = new QMenu(m_history);
    // The menu is filled just before it shows, so it lists the paths recorded up to that moment.
    connect(m_historyMenu, &QMenu::aboutToShow, this, &GoToFolderBar::fillHistoryMenu);
    m_history->setMenu(m_historyMenu);
    input->addWidget(m_history);

    m_go = new QPushButton(QStringLiteral("Go"), this);
    // Qt lets a default button answer Return only inside a dialog, so keyPressEvent() calls
    // commit() itself.
    m_go->setDefault(true);
    m_go->setAutoDefault(false);
    connect(m_go, &QPushButton::clicked, this, &GoToFolderBar::commit);
    input->addWidget(m_go);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &GoToFolderBar::close);
    input->addWidget(m_cancel);
    column->addLayout(input);

    m_list = new QWidget(this);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, kListBottomInset);
    m_listLayout->setSpacing(0);
    m_listLayout->addWidget(divider(m_list));
    column->addWidget(m_list);
    m_list->hide();

    setGraphicsEffect(new QGraphicsOpacityEffect(this));
    // The filter tells the bar when the browser changes size.
    browser->installEventFilter(this);
    hide();
}

GoToFolderBar::~GoToFolderBar()
{
    // The browser may go (the mini browser takes its place) while the bar is
    // open: the monitor goes with it.
    removeArrowKeys();
}

// On a bar that is already open this resets the text, suggestions, highlight, monitor and focus,
// but doesn't slide in again.
void GoToFolderBar::open()
{
    m_text = prefill(m_state.currentURL());
    m_field->setText(m_text);
    updateSuggestions(m_text);
    // Needed besides updateSuggestions(), which leaves the old highlight when the lookup gives no
    // result.
    highlight(std::nullopt);
    installArrowKeys();
    const bool appearing = !m_open;
    m_open = true;
    if (appearing) {
        show();
        raise();
        m_transition.start(0, 1, kAnimation);
    }
    // The field takes the focus on the next turn, once the bar is in place.
    platform::MainQueue::async([self = QPointer<GoToFolderBar>(this)] {
        // By this turn the bar may have been deleted or closed again.
        if (self && self->m_open)
            self->m_field->setFocus(Qt::OtherFocusReason);
    });
}

// The monitor goes first, so the bar takes no keys while it slides out. Clearing m_text before the
// field keeps the field's signal from looking up suggestions for an empty text.
void GoToFolderBar::close()
{
    removeArrowKeys();
    const bool wasOpen = m_open;
    m_open = false;
    m_text.clear();
    m_field->setText(QString());
    m_suggestions.clear();
    m_selected.reset();
    showSuggestions();
    m_field->clearFocus();
    // The bar stays visible until the slide ends; closing one that isn't open starts no animation.
    if (wasOpen)
        m_transition.start(1, 0, kAnimation, [this] { hide(); });
}

void GoToFolderBar::commit()
{
    const QString typed = m_text.trimmed();
    if (typed.isEmpty()) {
        close();
        return;
    }
    const QString path = GoToSuggestions::expandingTilde(typed);
    // A relative path counts from the process's working directory, not from the folder shown:
    // "docs" becomes "/work/docs" when that directory is "/work".
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    if (!QFileInfo(absolute).isDir()) {
        platform::beep();
        return;
    }
    // The history keeps the text as typed, trimmed but with its tilde unexpanded.
    PathHistoryStore::shared().record(typed);
    // A folder URL with its trailing slash and without dot segments, as the
    // listings, the sidebar and the path bar write them.
    m_state.navigate(platform::FileURL::folderURL(QDir::cleanPath(absolute)));
    close();
}

// The field's signal normally updates m_text at once, and the test then skips a second lookup. It
// still covers a text that the signal didn't bring into m_text.
void GoToFolderBar::setText(const QString &text)
{
    m_field->setText(text);
    if (m_text != text) {
        m_text = text;
        updateSuggestions(text);
    }
}

void GoToFolderBar::updateSuggestions(const QString &text)
{
    const auto found = GoToSuggestions::suggestions(text);
    if (!found) {
        // The highlight stays as it was; with no rows the keys ignore it.
        m_suggestions.clear();
    } else {
        m_suggestions = *found;
        m_selected.reset();
    }
    showSuggestions();
}

void GoToFolderBar::showSuggestions()
{
    for (GoToSuggestionRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    for (const QUrl &url : std::as_const(m_suggestions)) {
        auto *row = new GoToSuggestionRow(
                url, [this, url] { fillIn(url); }, m_list);
        m_listLayout->addWidget(row);
        m_rows.append(row);
    }
    // An empty list is hidden whole, so its divider and bottom inset take no space.
    m_list->setVisible(!m_rows.isEmpty());
    // The rows are new, so the current selection has to be painted onto them again.
    highlight(m_selected);
    // The number of rows changes the bar's height. Before the bar is shown, its place comes from
    // the opening transition instead.
    if (isVisible())
        placeBar(1);
}

void GoToFolderBar::highlight(std::optional<int> index)
{
    m_selected = index;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows[i]->setHighlighted(index && *index == i);
}

// Doesn't navigate: the folder goes into the field with a slash after it, ready for a deeper name
// or for Return.
void GoToFolderBar::fillIn(const QUrl &folder)
{
    setText(platform::FileURL::path(folder) + u'/');
    highlight(std::nullopt);
    m_field->setFocus(Qt::OtherFocusReason);
}

// Returning the event passes it on; returning none uses it up.
std::optional<platform::KeyEvent> GoToFolderBar::handleKey(const platform::KeyEvent &event)
{
    // Keys typed into another window (the preferences, an alert) are theirs.
    if (!m_open || event.window() != window())
        return event;
    const int count = int(m_suggestions.size());
    switch (event.keyCode()) {
    case downArrow:
        if (count == 0)
            return event;
        // No selection counts as -1, so the first Down picks row 0; with three rows, Down on row 2
        // stays at 2.
        highlight(std::min(count - 1, m_selected.value_or(-1) + 1));
        return std::nullopt;
    case upArrow:
        if (count == 0 || !m_selected)
            return event;
        // Up from row 0 clears the highlight, and a further Up is left to the field.
        highlight(*m_selected > 0 ? std::optional<int>(*m_selected - 1) : std::nullopt);
        return std::nullopt;
    case returnKey:
    case keypadEnter:
        // Without a valid highlight Return travels on and commits. With one it only fills in the
        // folder, so a second Return is needed to go there.
        if (!m_selected || *m_selected < 0 || *m_selected >= count)
            return event;
        fillIn(m_suggestions.at(*m_selected));
        return std::nullopt;
    default:
        return event;
    }
}

void GoToFolderBar::installArrowKeys()
{
    // Removing the old monitor first keeps it to one when open() runs twice.
    removeArrowKeys();
    const QPointer<GoToFolderBar> self(this);
    m_monitor = platform::EventMonitors::addLocalKeyDownMonitor(
            [self](const platform::KeyEvent &event) -> std::optional<platform::KeyEvent> {
                return self ? self->handleKey(event) : std::optional<platform::KeyEvent>(event);
            },
            this);
}

void GoToFolderBar::removeArrowKeys()
{
    if (m_monitor)
        platform::EventMonitors::removeMonitor(*m_monitor);
    m_monitor.reset();
}

// The actions belong to the menu and are deleted at its next filling, so callers mustn't keep
// them.
QList<QAction *> GoToFolderBar::historyItems()
{
    fillHistoryMenu();
    return m_historyMenu->actions();
}

void GoToFolderBar::fillHistoryMenu()
{
    m_historyMenu->clear();
    const QStringList entries = PathHistoryStore::shared().combined();
    if (entries.isEmpty()) {
        m_historyMenu->addAction(QStringLiteral("No recent paths"))->setEnabled(false);
        return;
    }
    for (const QString &entry : entries.mid(0, kMaximumHistory)) {
        QAction *item = m_historyMenu->addAction(entry);
        connect(item, &QAction::triggered, this, [this, entry] {
            setText(entry);
            m_field->setFocus(Qt::OtherFocusReason);
        });
    }
}

void GoToFolderBar::keyPressEvent(QKeyEvent *event)
{
    // What the field and the buttons leave: Return is the default button's,
    // Escape the cancel button's.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        commit();
        return;
    case Qt::Key_Escape:
        event->accept();
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Presence runs from 0, just above the browser's top edge and transparent, to 1, fully in place.
// At 0.25 a bar 80 high sits at y = -60.
void GoToFolderBar::placeBar(qreal presence)
{
    QWidget *browser = parentWidget();
    const int height = sizeHint().height();
    setGeometry(0, int(std::lround(-(1 - presence) * height)), browser->width(), height);
    if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect()))
        effect->setOpacity(presence);
}

bool GoToFolderBar::eventFilter(QObject *watched, QEvent *event)
{
    // During a transition each step reads the browser's width anyway, and placing the bar at 1
    // here would make it jump.
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()
        && !m_transition.isRunning())
        placeBar(1);
    return QWidget::eventFilter(watched, event);
}

void GoToFolderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), WindowColors::windowBackground(palette()));
    painter.fillRect(QRect(0, height() - 1, width(), 1), WindowColors::separator(palette()));
}
