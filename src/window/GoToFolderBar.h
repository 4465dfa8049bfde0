#pragma once

#include "core/ClockAnimation.h"
#include "events/EventMonitors.h"

#include <QList>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class BrowserState;
class GoToSuggestionRow;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

/// The go-to-folder bar that slides in over the top of the full browser: a
/// field for a folder path with live suggestions of its sub-folders, Down,
/// Up and Return to pick one, a menu of recently typed paths, "Go" and
/// "Cancel". A path that names a folder is recorded in the go-to history
/// and navigated to; any other is refused with the beep.
///
/// Its key monitor exists exactly while the bar is open, never longer than
/// the bar itself, and acts only on keys typed into the bar's own window.
class GoToFolderBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaximumHistory = 20;
    static constexpr platform::Duration kAnimation{ 150 };
    static constexpr int kSpacing = 8;
    static constexpr int kHorizontalInset = 12;
    static constexpr int kVerticalInset = 8;
    static constexpr int kListBottomInset = 6;

    /// Lies over the top of the browser, whose width it follows.
    GoToFolderBar(BrowserState &state, QWidget *browser);
    ~GoToFolderBar() override;

    bool isOpen() const { return m_open; }
    const QString &text() const { return m_text; }
    /// Sets the text as typing does: the suggestions follow it.
    void setText(const QString &text);
    const QList<QUrl> &suggestions() const { return m_suggestions; }
    const std::optional<int> &selectedSuggestion() const { return m_selected; }
    bool hasKeyMonitor() const { return m_monitor.has_value(); }

    QLineEdit *field() const { return m_field; }
    QToolButton *historyButton() const { return m_history; }
    QPushButton *goButton() const { return m_go; }
    QPushButton *cancelButton() const { return m_cancel; }
    const QList<GoToSuggestionRow *> &suggestionRows() const { return m_rows; }
    /// The history menu as it would open now.
    QList<QAction *> historyItems();

    /// Opens the bar with the current folder's path; opening it again runs
    /// the same steps again.
    void open();
    /// Goes to the typed folder, or beeps and stays open.
    void commit();
    /// Closes without going anywhere.
    void close();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSuggestions(const QString &text);
    void showSuggestions();
    void highlight(std::optional<int> index);
    void fillIn(const QUrl &folder);
    std::optional<platform::KeyEvent> handleKey(const platform::KeyEvent &event);
    void installArrowKeys();
    void removeArrowKeys();
    void fillHistoryMenu();
    void placeBar(qreal presence);

    BrowserState &m_state;
    bool m_open{ false };
    QString m_text;
    QList<QUrl> m_suggestions;
    std::optional<int> m_selected;
    std::optional<platform::EventMonitorToken> m_monitor;

    QLineEdit *m_field{ nullptr };
    QToolButton *m_history{ nullptr };
    QMenu *m_historyMenu{ nullptr };
    QPushButton *m_go{ nullptr };
    QPushButton *m_cancel{ nullptr };
    QWidget *m_list{ nullptr };
    QVBoxLayout *m_listLayout{ nullptr };
    QList<GoToSuggestionRow *> m_rows;
    platform::ClockAnimation m_transition;
};
