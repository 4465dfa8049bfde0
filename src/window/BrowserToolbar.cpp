/*
 * Builds the bar's controls once, in the constructor, and from then on brings them into line with
 * the browser state. Actions write to the state or through a binding; the change signals lead to
 * invalidate(), and m_evaluation then runs evaluate(), which reads the values again and sets the
 * buttons from them. The search box is the one control that comes and goes, made and deleted by
 * updateSearchBox() as the setting changes. Its focus flag is kept here, and the box reaches it
 * through a binding.
 */
#include "BrowserToolbar.h"

#include "AppSettings.h"
#include "NoAutoFocusSearchField.h"
#include "SortMenuButton.h"
#include "SymbolImage.h"
#include "ToolbarSearchBox.h"
#include "WindowColors.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kSymbolSize = 16;

QString modeSymbol(ViewMode mode)
{
    switch (mode) {
    case ViewMode::icons:
        return QStringLiteral("square.grid.2x2");
    case ViewMode::list:
        return QStringLiteral("list.bullet");
    case ViewMode::columns:
        return QStringLiteral("rectangle.split.3x1");
    }
    return {};
}

QString modeTitle(ViewMode mode)
{
    switch (mode) {
    case ViewMode::icons:
        return QStringLiteral("Icons");
    case ViewMode::list:
        return QStringLiteral("List");
    case ViewMode::columns:
        return QStringLiteral("Columns");
    }
    return {};
}

} // namespace

BrowserToolbar::BrowserToolbar(BrowserState &state, AppSettings &settings,
                               Binding<bool> showInspector, qreal controlHeight, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_settings(settings)
    , m_showInspector(std::move(showInspector))
    , m_controlHeight(controlHeight)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset,
                                 kVerticalInset);
    m_layout->setSpacing(kSpacing);

    // Back and forward; their keys act only while the button is enabled.
    auto *navigation = new QHBoxLayout;
    navigation->setSpacing(kNavigationSpacing);
    m_back = imageButton();
    m_forward = imageButton();
    m_backAction = new QAction(QStringLiteral("Back"), this);
    m_backAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketLeft));
    m_forwardAction = new QAction(QStringLiteral("Forward"), this);
    m_forwardAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_BracketRight));
    for (auto [button, action, symbol] :
         { std::tuple{ m_back, m_backAction, QStringLiteral("chevron.left") },
           std::tuple{ m_forward, m_forwardAction, QStringLiteral("chevron.right") } }) {
        action->setIcon(SymbolImage::icon(symbol, palette().color(QPalette::ButtonText)));
        action->setShortcutContext(Qt::WindowShortcut);
        // The default action gives the button its icon and enabled state and is also added to the
        // button as a widget action, which is what ties the shortcut to this window. Disabling the
        // action in evaluate() therefore stops click and key together.
        button->setDefaultAction(action);
        navigation->addWidget(button);
    }
    connect(m_backAction, &QAction::triggered, this, [this] { m_state.goBack(); });
    connect(m_forwardAction, &QAction::triggered, this, [this] { m_state.goForward(); });
    m_layout->addLayout(navigation);

    // The view-mode picker, one image segment per mode, with Command-1, 2
    // and 3 behind it.
    auto *picker = new QWidget(this);
    picker->setAccessibleName(QStringLiteral("View"));
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    // Needs one key for each mode in ViewMode::allCases(), in the same order; a further mode
    // without a further key would read past the end.
    const Qt::Key digits[] = { Qt::Key_1, Qt::Key_2, Qt::Key_3 };
    for (ViewMode mode : ViewMode::allCases()) {
        auto *segment = new QAction(
                SymbolImage::icon(modeSymbol(mode), palette().color(QPalette::ButtonText)),
                modeTitle(mode), group);
        segment->setCheckable(true);
        QToolButton *button = imageButton();
        button->setDefaultAction(segment);
        segments->addWidget(button);
        m_modeButtons.append(button);
        // Only the state is written here. The checked segment is set again from the state in
        // evaluate(), whether the change came from a click, a key or elsewhere.
        connect(segment, &QAction::triggered, this, [this, mode] { m_state.setViewMode(mode); });

        auto *shortcut = new QAction(modeTitle(mode), this);
        // The list's size before the append is the index of this mode: 0 for the first, giving
        // Ctrl+1, then 1, giving Ctrl+2. The append below has to stay after this line.
        shortcut->setShortcut(QKeySequence(Qt::CTRL | digits[m_modeShortcuts.size()]));
        shortcut->setShortcutContext(Qt::WindowShortcut);
        addAction(shortcut);
        connect(shortcut, &QAction::triggered, this, [this, mode] { m_state.setViewMode(mode); });
        m_modeShortcuts.append(shortcut);
    }
    m_layout->addWidget(picker);

    m_sort = new SortMenuButton(&m_state, controlHeight, this);
    m_layout->addWidget(m_sort);
    m_layout->addStretch(1);

    m_inspector = imageButton();
    m_inspectorAction = new QAction(QStringLiteral("Inspector"), this);
    m_inspectorAction->setCheckable(true);
    m_inspector->setDefaultAction(m_inspectorAction);
    // A click has already flipped the action's own check mark, so the new value is taken from the
    // binding instead. evaluate() then sets the check mark from the binding again, and a value
    // that was not stored shows as unchanged.
    connect(m_inspectorAction, &QAction::triggered, this, [this] {
        m_showInspector.setValue(!m_showInspector.value());
        invalidate();
    });
    m_layout->addWidget(m_inspector);

    connect(&m_state, &BrowserState::currentURLChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::viewModeChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::searchTextChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::sortKeyChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::sortAscendingChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::selectionChanged, this, &BrowserToolbar::invalidate);
    connect(&m_state, &BrowserState::selectedURLsChanged, this, &BrowserToolbar::invalidate);
    connect(&m_settings, &AppSettings::searchHiddenChanged, this, &BrowserToolbar::invalidate);
    // Run directly, so that the buttons have their states and the search box exists as soon as the
    // constructor returns.
    evaluate();
}

BrowserToolbar::~BrowserToolbar() = default;

void BrowserToolbar::invalidate()
{
    m_evaluation.invalidate();
}

void BrowserToolbar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_evaluation.flush();
}

QToolButton *BrowserToolbar::imageButton()
{
    // The button takes its name from its action's title, its image from the
    // action's icon.
    auto *button = new QToolButton(this);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(kSymbolSize, kSymbolSize));
    // The height is rounded to whole pixels and the width is 6 more: 24 gives a button of 30 by
    // 24, and 28.6 gives one of 35 by 29.
    const int height = int(std::lround(m_controlHeight));
    button->setFixedSize(height + 6, height);
    return button;
}

// The buttons are stored in the order of ViewMode::allCases() and looked up by the mode's number,
// so the two must agree. A number outside the list gives a null pointer.
QToolButton *BrowserToolbar::viewModeButton(ViewMode mode) const
{
    return m_modeButtons.value(int(ViewMode::Value(mode)));
}

NoAutoFocusSearchField *BrowserToolbar::searchField() const
{
    return m_searchBox ? m_searchBox->searchField() : nullptr;
}

// The closures hold this toolbar and read the state at each call. They must not outlive the
// toolbar, which holds for the search box because it is a child.
Binding<QString> BrowserToolbar::searchTextBinding()
{
    return { [this] { return m_state.searchText(); },
             [this](QString text) { m_state.setSearchText(text); } };
}

Binding<bool> BrowserToolbar::searchFocusBinding()
{
    return { [this] { return m_searchFocused; },
             [this](bool focused) { setSearchFocused(focused); } };
}

// The flag is stored before the box is updated, because the box reads it back through the focus
// binding.
void BrowserToolbar::setSearchFocused(bool focused)
{
    m_searchFocused = focused;
    // The outline follows the flag at once, not on the next evaluation.
    if (m_searchBox)
        m_searchBox->update(searchTextBinding(), searchFocusBinding());
}

void BrowserToolbar::focusSearch()
{
    if (auto *field = searchField())
        field->focusByUser();
}

void BrowserToolbar::updateSearchBox()
{
    if (m_settings.searchHidden()) {
        // The box and its key go; a new field comes back with it.
        delete m_searchBox;
        // The deleted field can no longer report that it lost the focus; without the reset a new
        // box would start out as focused.
        m_searchFocused = false;
        return;
    }
    // m_searchBox is a QPointer and turns null when the box is deleted, so this test also holds
    // after the search was hidden and shown again.
    if (!m_searchBox) {
        m_searchBox = new ToolbarSearchBox(searchTextBinding(), searchFocusBinding(),
                                           m_controlHeight, this);
        // The action is a child of the box, so Ctrl+F disappears with it and cannot be connected
        // twice when a new box is made.
        auto *find = new QAction(QString(), m_searchBox);
        find->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
        find->setShortcutContext(Qt::WindowShortcut);
        m_searchBox->addAction(find);
        connect(find, &QAction::triggered, this, &BrowserToolbar::focusSearch);
        // The place is found from the inspector button: after navigation, picker, sort button and
        // stretch it has index 4, so the box goes in at 4, behind the stretch, and the button
        // moves on to 5.
        m_layout->insertWidget(m_layout->indexOf(m_inspector), m_searchBox);
    }
    m_searchBox->update(searchTextBinding(), searchFocusBinding());
}

// Can run any number of times: each step sets a value read afresh. The setChecked() calls emit
// toggled but not triggered, so they do not run the handlers that write to the state. The
// inspector's look comes last because an unchanged look returns early; a step added below that
// return would be skipped.
void BrowserToolbar::evaluate()
{
    m_backAction->setEnabled(!m_state.backStack().isEmpty());
    m_forwardAction->setEnabled(!m_state.forwardStack().isEmpty());
    const int mode = int(ViewMode::Value(m_state.viewMode()));
    for (int i = 0; i < m_modeButtons.size(); ++i)
        m_modeButtons[i]->defaultAction()->setChecked(i == mode);
    m_sort->update(&m_state);
    updateSearchBox();

    const bool shown = m_showInspector.value();
    m_inspectorAction->setChecked(shown);
    m_inspectorAction->setToolTip(shown ? QStringLiteral("Hide info for selected item")
                                        : QStringLiteral("Show info for selected item"));
    // Bordered prominent while shown: the accent fill with a white symbol.
    const QColor symbol = shown ? QColor(Qt::white) : palette().color(QPalette::ButtonText);
    const QColor accent = WindowColors::accent(palette());
    // The colours are part of the comparison, so a changed palette redraws the button even if the
    // inspector stays as it was. A change of the search text alone gives an equal look and stops
    // at the test below. Before the first drawing m_inspectorLook is empty and equals no look.
    const InspectorLook look{ shown, symbol.rgba(), accent.rgba() };
    // A style sheet is parsed and the button restyled whenever one is set,
    // and a new icon is drawn afresh: only a new look gets them.
    if (m_inspectorLook == look)
        return;
    m_inspectorLook = look;
    m_inspectorAction->setIcon(SymbolImage::icon(QStringLiteral("sidebar.right"), symbol));
    m_inspector->setStyleSheet(
            shown ? QStringLiteral("QToolButton { background: %1; border-radius: 5px; }")
                            .arg(accent.name())
                  : QString());
}
