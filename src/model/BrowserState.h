#pragma once

#include "SortKey.h"
#include "ViewMode.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>

/// The one navigation and selection model of the browser. Every published
/// field notifies on every write, after the value is stored.
class BrowserState : public QObject
{
    Q_OBJECT

public:
    explicit BrowserState(const QUrl &start, QObject *parent = nullptr);

    /// The process-wide instance, starting at the user's home folder.
    static BrowserState &shared();

    const QUrl &currentURL() const { return m_currentURL; }
    void setCurrentURL(const QUrl &url);
    ViewMode viewMode() const { return m_viewMode; }
    void setViewMode(ViewMode mode);
    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    SortKey sortKey() const { return m_sortKey; }
    void setSortKey(SortKey key);
    bool sortAscending() const { return m_sortAscending; }
    void setSortAscending(bool ascending);
    /// The single focused item, and the anchor of range selection.
    const std::optional<QUrl> &selection() const { return m_selection; }
    void setSelection(const std::optional<QUrl> &url);
    /// The highlighted set: what is drawn as selected and what is dragged.
    const QSet<QUrl> &selectedURLs() const { return m_selectedURLs; }
    void setSelectedURLs(const QSet<QUrl> &urls);

    const QList<QUrl> &backStack() const { return m_backStack; }
    const QList<QUrl> &forwardStack() const { return m_forwardStack; }

    void navigate(const QUrl &url);
    void goBack();
    void goForward();
    void selectSingle(const QUrl &url);
    void toggleSelection(const QUrl &url);
    /// Selects the range of the shown order between the anchor and the URL.
    void extendSelection(const QUrl &url, const QList<QUrl> &order);

Q_SIGNALS:
    void currentURLChanged(const QUrl &url);
    void viewModeChanged(ViewMode mode);
    void searchTextChanged(const QString &text);
    void sortKeyChanged(SortKey key);
    void sortAscendingChanged(bool ascending);
    void selectionChanged(const std::optional<QUrl> &url);
    void selectedURLsChanged(const QSet<QUrl> &urls);

private:
    void clearSelections();
    /// Back and forward are one move: from the top of one stack to the
    /// current location, the location left going onto the other stack.
    void step(QList<QUrl> &from, QList<QUrl> &to);

    QUrl m_currentURL;
    ViewMode m_viewMode{ ViewMode::columns };
    QString m_searchText;
    SortKey m_sortKey{ SortKey::name };
    bool m_sortAscending{ true };
    std::optional<QUrl> m_selection;
    QSet<QUrl> m_selectedURLs;
    QList<QUrl> m_backStack;
    QList<QUrl> m_forwardStack;
};
