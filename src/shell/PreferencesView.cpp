/*
 * Builds one scrolling form per preferences tab, stacks them, and keeps their controls in step
 * with the settings, the favorites store and the tab selection. A user's click runs from a
 * checkbox's toggled signal into a setter of the settings or the store. Their change signals come
 * back to update(), which rereads all the values and sets the checkboxes with signals blocked, so
 * that a refresh never writes back. The three make methods must run before update(), which uses
 * the controls they create.
 */
#include "PreferencesView.h"

#include "AppSettings.h"
#include "CLIInstallRow.h"
#include "FavoritesStore.h"
#include "PreferencesTabSelection.h"
#include "ShortcutRow.h"
// Sidebar's accessors hand out its banner and footer, whose types it only
// names.
#include "FullDiskAccessFooter.h"
#include "SyncSuggestionBanner.h"

#include "Sidebar.h"
#include "SidebarTexts.h"
#include "SymbolImage.h"
#include "WindowColors.h"
#include "desktop/DesktopNames.h"
#include "windows/Fonts.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QColor orange(255, 149, 0);
constexpr int kFormInset = 16;
constexpr int kSectionSpacing = 14;
constexpr int kWarningSpacing = 8;
constexpr int kWarningInset = 8;
constexpr qreal kWarningRadius = 6;
constexpr qreal kWarningOpacity = 0.1;
constexpr int kWarningSymbolSize = 14;

/// A section of a grouped form: its title over a box of its rows.
QGroupBox *section(const QString &title, const QList<QWidget *> &rows, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    auto *layout = new QVBoxLayout(box);
    // Adding a row to the layout also makes the box its parent, so rows can be created without one
    // and are destroyed with the box.
    for (QWidget *row : rows)
        layout->addWidget(row);
    return box;
}

/// A form of sections that scrolls when it is taller than the window.
QWidget *form(const QList<QGroupBox *> &sections)
{
    // Has no parent yet; the stacked widget takes ownership when the constructor adds the page.
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the width of the viewport, so that captions wrap to it. Without this
    // the content would keep its own size.
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(kFormInset, kFormInset, kFormInset, kFormInset);
    layout->setSpacing(kSectionSpacing);
    for (QGroupBox *box : sections) {
        // The sections arrive as children of the whole view and move here into the scrolled
        // content, so they scroll and are destroyed with their page.
        box->setParent(content);
        layout->addWidget(box);
    }
    // Takes up the spare height below the last section. Without it a short form would spread its
    // sections over the page.
    layout->addStretch(1);
    scroll->setWidget(content);
    return scroll;
}

/// The warning box behind its row: orange, faint, with rounded corners.
class WarningBox : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A copy, because the shared colour is also used at full strength for the warning symbol;
        // only the fill is made faint.
        QColor fill = orange;
        fill.setAlphaF(float(kWarningOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kWarningRadius, kWarningRadius);
    }
};

QString shownPath(const QString &path)
{
    const QString home = QDir::homePath();
    if (path.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + path.mid(home.size());
    return path;
}

// Sets a checkbox without emitting toggled, whose handler would write the value back into the
// store it was just read from. The blocker restores the earlier signal state when it goes out of
// scope.
void setChecked(QCheckBox *toggle, bool checked)
{
    const QSignalBlocker blocker(toggle);
    toggle->setChecked(checked);
}

} // namespace

PreferencesView::PreferencesView(FavoritesStore &favorites, AppSettings &settings,
                                 PreferencesTabSelection &selection, platform::Shortcuts &shortcuts,
                                 const QString &linkPath, QWidget *parent)
    : QWidget(parent)
    , m_favorites(favorites)
    , m_settings(settings)
    , m_selection(selection)
{
    // The window's layout takes its fixed size from this, so a taller form scrolls instead of
    // making the window grow.
    setFixedSize(kSize);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    // The pages go in in the order of PreferencesTabs::allCases(), because update() finds a page
    // by its tab's position there.
    m_pages->addWidget(makeGeneral(shortcuts));
    m_pages->addWidget(makeAppearance());
    m_pages->addWidget(makeAdvanced(linkPath));
    layout->addWidget(m_pages);

    // The list can hold these signals only because they all have the same pointer type; one with
    // other parameters needs a connect of its own.
    for (auto signal : { &AppSettings::startAtLoginChanged, &AppSettings::showMenuBarIconChanged,
                         &AppSettings::closePopoverOnOutsideClickChanged,
                         &AppSettings::showWindowAtCursorOnHotkeyChanged })
        connect(&m_settings, signal, this, &PreferencesView::update);
    connect(&m_favorites, &FavoritesStore::syncWithFinderChanged, this, &PreferencesView::update);
    connect(&m_favorites, &FavoritesStore::finderAccessDeniedChanged, this,
            &PreferencesView::update);
    connect(&m_selection, &PreferencesTabSelection::currentChanged, this, &PreferencesView::update);
    // Nothing has been signalled yet, so this first call fills in the stored values and picks the
    // page.
    update();
}

// The number is a position in the stack: 0 general, 1 appearance, 2 advanced. The stack returns
// null for one out of range.
QWidget *PreferencesView::page(int tab) const
{
    return m_pages->widget(tab);
}

QWidget *PreferencesView::currentPage() const
{
    return m_pages->currentWidget();
}

// Makes a small, wrapping label in the secondary colour. The text is read as rich text, so callers
// must escape any name or path they put into it. The colour is taken from the palette now and
// written into the style sheet, so a later palette change doesn't alter it.
QLabel *PreferencesView::caption(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(platform::Fonts::sized(label->font(), kCaptionSize));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    // HexArgb keeps the colour's transparency, which the plain form of the name would drop.
    label->setStyleSheet(QStringLiteral("color: %1;")
                                 .arg(WindowColors::secondary(palette()).name(QColor::HexArgb)));
    return label;
}

QWidget *PreferencesView::makeGeneral(platform::Shortcuts &shortcuts)
{
    m_startAtLogin = new QCheckBox(QStringLiteral("Start at login"));
    connect(m_startAtLogin, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setStartAtLogin(on); });

    m_showIcon = new QCheckBox(QStringLiteral("Show icon in tray"));
    connect(m_showIcon, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setShowMenuBarIcon(on); });
    // Kept as a member because update() shows it only while the tray icon is turned off.
    m_hiddenIconCaption
            = caption(QStringLiteral("Open Quaddle from %1 to reach Preferences again.")
                              .arg(platform::DesktopNames::fileManager().toHtmlEscaped()));

    m_shortcutRow = new ShortcutRow(shortcuts);
    QLabel *shortcutCaption
            = caption(QStringLiteral("A global hotkey that shows or hides Quaddle from anywhere on "
                                     "the system. Click the field and press the key combination "
                                     "you want."));

    return form({ section(QStringLiteral("Launch"), { m_startAtLogin }, this),
                  section(QStringLiteral("Tray"), { m_showIcon, m_hiddenIconCaption }, this),
                  section(QStringLiteral("Keyboard Shortcut"), { m_shortcutRow, shortcutCaption },
                          this) });
}

QWidget *PreferencesView::makeAppearance()
{
    m_closeOnOutsideClick = new QCheckBox(QStringLiteral("Close on click outside"));
    connect(m_closeOnOutsideClick, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setClosePopoverOnOutsideClick(on); });
    QLabel *popoverCaption
            = caption(QStringLiteral("When on, clicking anywhere outside the popover dismisses it. "
                                     "Window mode is unaffected."));

    m_atCursor = new QCheckBox(QStringLiteral("Show at mouse cursor when triggered by hotkey"));
    connect(m_atCursor, &QCheckBox::toggled, this,
            [this](bool on) { m_settings.setShowWindowAtCursorOnHotkey(on); });
    QLabel *windowCaption = caption(
            QStringLiteral("Off: the window reopens where you last placed it. On: the keyboard "
                           "shortcut centers it on the cursor. Tray icon clicks always anchor "
                           "under the tray icon."));

    return form(
            { section(QStringLiteral("Popover"), { m_closeOnOutsideClick, popoverCaption }, this),
              section(QStringLiteral("Window"), { m_atCursor, windowCaption }, this) });
}

QWidget *PreferencesView::makeAdvanced(const QString &linkPath)
{
    // Escaped for the rich text caption only. The checkbox below shows plain text and takes the
    // name as it is, or the escapes themselves would be visible.
    const QString fileManager = platform::DesktopNames::fileManager().toHtmlEscaped();
    m_sync = new QCheckBox(
            QStringLiteral("Sync Favorites with %1").arg(platform::DesktopNames::fileManager()));
    // Runs when the user toggles the box, not when update() sets it, since that blocks the signal.
    // A refresh therefore can't clear the access warning through here.
    connect(m_sync, &QCheckBox::toggled, this, [this](bool on) {
        m_favorites.setSyncWithFinder(on);
        // Off, the warning goes at once rather than at the next reading.
        if (!on)
            m_favorites.setFinderAccessDenied(false);
    });
    // Both values go into one arg() call, which fills the places in a single pass. With chained
    // calls, a path containing "%1" or "%2" could be altered by the next one. The path is looked
    // up once, when the page is built.
    m_syncCaption = caption(
            QStringLiteral("Reads your %1 sidebar favorites from %2. When that file is protected, "
                           "Quaddle must be granted <b>permission to read it</b> in %1.")
                    .arg(fileManager,
                         shownPath(Sidebar::favoritesFile(m_favorites)).toHtmlEscaped()));

    m_accessWarning = new WarningBox;
    auto *warning = new QHBoxLayout(m_accessWarning);
    warning->setContentsMargins(kWarningInset, kWarningInset, kWarningInset, kWarningInset);
    warning->setSpacing(kWarningSpacing);
    auto *symbol = new QLabel;
    // Drawn once for the pixel ratio the view has while it is being built.
    symbol->setPixmap(SymbolImage::pixmap(QStringLiteral("exclamationmark.triangle.fill"),
                                          kWarningSymbolSize, orange, devicePixelRatioF()));
    auto *text = new QLabel(QStringLiteral("Read permission isn't granted — showing default "
                                           "favorites."));
    text->setFont(platform::Fonts::sized(text->font(), kCaptionSize));
    text->setWordWrap(true);
    m_accessButton = new QPushButton(SidebarTexts::showBlockingItem());
    connect(m_accessButton, &QPushButton::clicked, this,
            [this] { Sidebar::openFullDiskAccessSettings(m_favorites); });
    warning->addWidget(symbol);
    // The stretch gives the text the spare width, so the symbol and the button keep to their own
    // sizes at the two ends.
    warning->addWidget(text, 1);
    warning->addWidget(m_accessButton);

    m_commandLine = new CLIInstallRow(linkPath);
    return form(
            { section(QStringLiteral("Sidebar"), { m_sync, m_syncCaption, m_accessWarning }, this),
              section(QStringLiteral("Command Line"), { m_commandLine }, this) });
}

// Brings every control up to date, whichever value changed. It hides QWidget::update(), so an
// unqualified update() in this class refreshes the controls and does not ask for a repaint.
void PreferencesView::update()
{
    // With the appearance tab chosen, for example, indexOf gives 1, the page added second.
    m_pages->setCurrentIndex(int(PreferencesTabs::allCases().indexOf(m_selection.current())));
    setChecked(m_startAtLogin, m_settings.startAtLogin());
    setChecked(m_showIcon, m_settings.showMenuBarIcon());
    m_hiddenIconCaption->setVisible(!m_settings.showMenuBarIcon());
    setChecked(m_closeOnOutsideClick, m_settings.closePopoverOnOutsideClick());
    setChecked(m_atCursor, m_settings.showWindowAtCursorOnHotkey());
    setChecked(m_sync, m_favorites.syncWithFinder());
    // Needs both: with sync off, a denial still on record doesn't show the warning.
    m_accessWarning->setVisible(m_favorites.syncWithFinder() && m_favorites.finderAccessDenied());
}
