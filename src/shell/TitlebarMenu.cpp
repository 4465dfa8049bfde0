/*
 * Lays out the hotkey caps, the popover toggle and the overflow menu in a row of fixed height. The
 * toggle only writes the setting; the settings' change signals call update(), which sets symbol,
 * tool tip and caps, so a change made elsewhere shows here in the same way. The menu's actions go
 * straight to the shared preferences window, updater and application.
 */
#include "TitlebarMenu.h"

#include "AppSettings.h"
#include "HotkeyCaps.h"
#include "PreferencesWindowController.h"
#include "SymbolImage.h"
#include "Updater.h"
#include "WindowColors.h"
#include "desktop/Application.h"
#include "desktop/Shortcuts.h"
#include "desktop/Symbols.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace {

QToolButton *borderlessButton(QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(TitlebarMenu::kControlSide, TitlebarMenu::kControlSide);
    button->setIconSize(QSize(TitlebarMenu::kSymbolSize, TitlebarMenu::kSymbolSize));
    // Without focus a click leaves the keyboard where it was, for example in the browser.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TitlebarMenu::TitlebarMenu(AppSettings &settings, QWidget *parent)
    : TitlebarMenu(settings, platform::Shortcuts::shared(), parent)
{}

TitlebarMenu::TitlebarMenu(AppSettings &settings, platform::Shortcuts &shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setFixedHeight(kControlSide);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, kTrailingInset, 0);
    layout->setSpacing(kSpacing);
    // The controls keep to the trailing edge of whatever width is offered.
    layout->addStretch(1);

    // The inset belongs to the holder, so hiding the holder removes the caps together with the gap
    // after them.
    m_capsHolder = new QWidget(this);
    auto *capsLayout = new QHBoxLayout(m_capsHolder);
    capsLayout->setContentsMargins(0, 0, kCapsTrailingInset, 0);
    m_caps = new HotkeyCaps(shortcuts, m_capsHolder);
    capsLayout->addWidget(m_caps);
    layout->addWidget(m_capsHolder);

    m_popoverToggle = borderlessButton(this);
    m_popoverToggle->setObjectName(QStringLiteral("popoverToggle"));
    connect(m_popoverToggle, &QToolButton::clicked, this,
            [this] { m_settings.setPopoverMode(!m_settings.popoverMode()); });
    layout->addWidget(m_popoverToggle);

    m_overflowButton = borderlessButton(this);
    m_overflowButton->setObjectName(QStringLiteral("overflowMenu"));
    m_overflowButton->setIcon(
            SymbolImage::icon(QStringLiteral("ellipsis"), WindowColors::tertiary(palette())));
    // Opens the menu on press, with no separate click action; the style sheet then removes the
    // arrow that Qt draws on a button with a menu.
    m_overflowButton->setPopupMode(QToolButton::InstantPopup);
    m_overflowButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    m_overflowMenu = new QMenu(this);
    QAction *preferences = m_overflowMenu->addAction(
            platform::Symbols::icon(QStringLiteral("gear")), QStringLiteral("Preferences…"));
    preferences->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Comma));
    connect(preferences, &QAction::triggered, this,
            [] { PreferencesWindowController::shared().show(); });
    QAction *updates = m_overflowMenu->addAction(
            platform::Symbols::icon(QStringLiteral("arrow.down.circle")),
            QStringLiteral("Check for Updates…"));
    connect(updates, &QAction::triggered, this, [] { Updater::shared().checkForUpdates(); });
    m_overflowMenu->addSeparator();
    QAction *quit = m_overflowMenu->addAction(platform::Symbols::icon(QStringLiteral("power")),
                                              QStringLiteral("Quit Quaddle"));
    quit->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_Q));
    connect(quit, &QAction::triggered, this, [] {
        // Application::shared() is reached only while the Qt application object exists.
        if (QCoreApplication::instance())
            platform::Application::shared().terminate();
    });
    m_overflowButton->setMenu(m_overflowMenu);
    // The menu's keys work while the window that holds the row is active.
    addAction(preferences);
    addAction(quit);
    layout->addWidget(m_overflowButton);

    connect(&m_settings, &AppSettings::popoverModeChanged, this, &TitlebarMenu::update);
    connect(&m_settings, &AppSettings::miniModeChanged, this, &TitlebarMenu::update);
    // The signals report only later changes, so the first state is set here.
    update();
}

// isHidden() tells whether the holder itself was hidden, so the answer is right even before the
// window is on screen, when isVisible() would be false.
bool TitlebarMenu::showsHotkeyCaps() const
{
    return !m_capsHolder->isHidden();
}

// Symbol and tool tip name the mode a click leads to: in popover mode they are "macwindow" and
// "Show as Window". This function hides QWidget::update(), so a repaint needs the qualified name.
void TitlebarMenu::update()
{
    const bool popover = m_settings.popoverMode();
    m_toggleSymbol
            = popover ? QStringLiteral("macwindow") : QStringLiteral("menubar.arrow.up.rectangle");
    m_popoverToggle->setIcon(SymbolImage::icon(m_toggleSymbol, WindowColors::primary(palette())));
    m_popoverToggle->setToolTip(popover ? QStringLiteral("Show as Window")
                                        : QStringLiteral("Show as Tray Popover"));
    m_capsHolder->setVisible(!m_settings.miniMode());
}
