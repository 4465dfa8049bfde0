/*
 * Wraps a fixed-size button that opens a sort menu and writes the choice back to the browser
 * state. A click runs showMenu(), which builds one item per sort key with the key's raw text as
 * its data; the menu's triggered signal hands the chosen item to pick(), which turns that text
 * into a key again. The sort order itself is not stored here: it is read from the state, which is
 * held through a QPointer and so has to be checked for null before use.
 */
#include "SortMenuButton.h"

#include "FixedSizeButton.h"
#include "SymbolImage.h"
#include "desktop/Symbols.h"

#include <QHBoxLayout>
#include <QMenu>

#include <cmath>

SortMenuButton::SortMenuButton(BrowserState *state, qreal height, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_height(height)
{
    m_button = new FixedSizeButton(kWidth, height, this);
    m_button->setText(QString());
    m_button->setIcon(SymbolImage::icon(QStringLiteral("arrow.up.arrow.down"),
                                        palette().color(QPalette::ButtonText)));
    m_button->setAccessibleName(QStringLiteral("Sort"));
    m_button->setToolTip(QStringLiteral("Sort"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_button, &QPushButton::clicked, this, &SortMenuButton::showMenu);
}

QSize SortMenuButton::sizeHint() const
{
    // The fixed size policy makes this hint the widget's size in a layout; a height of 27.5 rounds
    // to 28.
    return QSize(int(kWidth), int(std::lround(m_height)));
}

void SortMenuButton::update(BrowserState *state)
{
    // A menu already open keeps the mark it was built with, but pick() acts on the new state.
    m_state = state;
}

QString SortMenuButton::title(SortKey key)
{
    switch (key) {
    case SortKey::name:
        return QStringLiteral("Name");
    case SortKey::dateModified:
        return QStringLiteral("Date Modified");
    case SortKey::dateAdded:
        return QStringLiteral("Date Added");
    case SortKey::size:
        return QStringLiteral("Size");
    case SortKey::kind:
        return QStringLiteral("Kind");
    }
    return {};
}

void SortMenuButton::showMenu()
{
    if (!m_state)
        return;
    auto *menu = new QMenu(this);
    // popup() returns at once, so the menu has to live on the heap; it deletes itself on closing,
    // which also turns m_menu null.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (SortKey key : SortKey::allCases()) {
        QAction *item = menu->addAction(title(key));
        item->setData(key.rawValue());
        if (key == m_state->sortKey()) {
            item->setIcon(platform::Symbols::icon(m_state->sortAscending()
                                                          ? QStringLiteral("arrow.up")
                                                          : QStringLiteral("arrow.down")));
        }
    }
    connect(menu, &QMenu::triggered, this, &SortMenuButton::pick);
    m_menu = menu;
    menu->popup(m_button->mapToGlobal(QPoint(0, m_button->height() + kMenuGap)));
}

void SortMenuButton::pick(QAction *item)
{
    if (!item || item->data().typeId() != QMetaType::QString)
        return;
    const auto key = SortKey::fromRawValue(item->data().toString());
    if (!key || !m_state)
        return;
    // From name ascending, picking Size gives size ascending, and picking Size again gives size
    // descending.
    if (*key != m_state->sortKey())
        m_state->setSortKey(*key);
    else
        m_state->setSortAscending(!m_state->sortAscending());
}
