#pragma once

#include "Binding.h"
#include "BrowserState.h"
#include "ToolbarSearchBox.h"
#include "ViewMode.h"
#include "views/Evaluation.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppSettings;
class QAction;
class QHBoxLayout;
class QToolButton;
class SortMenuButton;
class NoAutoFocusSearchField;

/// The one-row bar at the top of the full browser's content column: back
/// and forward, the view-mode picker, the sort button, then at the right
/// end the search box and the inspector toggle, and the keys Command-[ and
/// Command-] (back, forward, only while each can go), Command-1, 2 and 3
/// (view modes) and Command-F (search, only while the search box is shown).
/// It owns no model: it reads and writes the browser state, reads whether
/// the search field is hidden, and flips the inspector setting through the
/// binding it is given.
class BrowserToolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 10;
    static constexpr int kHorizontalInset = 12;
    static constexpr int kVerticalInset = 8;
    static constexpr int kNavigationSpacing = 2;

    BrowserToolbar(BrowserState &state, AppSettings &settings, Binding<bool> showInspector,
                   qreal controlHeight, QWidget *parent = nullptr);
    ~BrowserToolbar() override;

    /// The inspector setting changed elsewhere: show it on the next turn.
    void invalidate();

    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QToolButton *viewModeButton(ViewMode mode) const;
    SortMenuButton *sortButton() const { return m_sort; }
    /// The search box and its field, none while the search is hidden.
    ToolbarSearchBox *searchBox() const { return m_searchBox; }
    NoAutoFocusSearchField *searchField() const;
    QToolButton *inspectorToggle() const { return m_inspector; }
    bool searchFocused() const { return m_searchFocused; }
    const Evaluation &evaluation() const { return m_evaluation; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void evaluate();
    void updateSearchBox();
    void focusSearch();
    void setSearchFocused(bool focused);
    QToolButton *imageButton();
    Binding<QString> searchTextBinding();
    Binding<bool> searchFocusBinding();

    BrowserState &m_state;
    AppSettings &m_settings;
    Binding<bool> m_showInspector;
    qreal m_controlHeight{ 24 };
    bool m_searchFocused{ false };

    QHBoxLayout *m_layout{ nullptr };
    QToolButton *m_back{ nullptr };
    QToolButton *m_forward{ nullptr };
    QAction *m_backAction{ nullptr };
    QAction *m_forwardAction{ nullptr };
    QList<QToolButton *> m_modeButtons;
    QList<QAction *> m_modeShortcuts;
    SortMenuButton *m_sort{ nullptr };
    QPointer<ToolbarSearchBox> m_searchBox;
    QToolButton *m_inspector{ nullptr };
    QAction *m_inspectorAction{ nullptr };
    /// What the inspector toggle was last drawn as: shown or not, the
    /// symbol's colour and the accent.
    struct InspectorLook
    {
        bool shown{ false };
        QRgb symbol{ 0 };
        QRgb accent{ 0 };
        bool operator==(const InspectorLook &) const = default;
    };
    std::optional<InspectorLook> m_inspectorLook;
    Evaluation m_evaluation{ this, [this] { evaluate(); } };
};
