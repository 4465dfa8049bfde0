#pragma once

#include <QWidget>

class AppSettings;
class CLIInstallRow;
class FavoritesStore;
class PreferencesTabSelection;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class ShortcutRow;

namespace platform {
class Shortcuts;
}

/// The preferences window's content: the form of the tab chosen in the
/// toolbar. Every control writes straight into the settings or the
/// favorites store, which keep their own values, and follows them when they
/// change elsewhere.
class PreferencesView : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kSize{ 480, 360 };
    static constexpr qreal kCaptionSize = 11;

    PreferencesView(FavoritesStore &favorites, AppSettings &settings,
                    PreferencesTabSelection &selection, platform::Shortcuts &shortcuts,
                    const QString &linkPath, QWidget *parent = nullptr);

    /// The page of each tab, and the one shown.
    QWidget *page(int tab) const;
    QWidget *currentPage() const;

    QCheckBox *startAtLoginToggle() const { return m_startAtLogin; }
    QCheckBox *showIconToggle() const { return m_showIcon; }
    QLabel *hiddenIconCaption() const { return m_hiddenIconCaption; }
    ShortcutRow *shortcutRow() const { return m_shortcutRow; }
    QCheckBox *closeOnOutsideClickToggle() const { return m_closeOnOutsideClick; }
    QCheckBox *atCursorToggle() const { return m_atCursor; }
    QCheckBox *syncToggle() const { return m_sync; }
    QLabel *syncCaption() const { return m_syncCaption; }
    QWidget *accessWarning() const { return m_accessWarning; }
    QPushButton *accessWarningButton() const { return m_accessButton; }
    CLIInstallRow *commandLineRow() const { return m_commandLine; }

private:
    QWidget *makeGeneral(platform::Shortcuts &shortcuts);
    QWidget *makeAppearance();
    QWidget *makeAdvanced(const QString &linkPath);
    QLabel *caption(const QString &text);
    void update();

    FavoritesStore &m_favorites;
    AppSettings &m_settings;
    PreferencesTabSelection &m_selection;
    QStackedWidget *m_pages{ nullptr };

    QCheckBox *m_startAtLogin{ nullptr };
    QCheckBox *m_showIcon{ nullptr };
    QLabel *m_hiddenIconCaption{ nullptr };
    ShortcutRow *m_shortcutRow{ nullptr };
    QCheckBox *m_closeOnOutsideClick{ nullptr };
    QCheckBox *m_atCursor{ nullptr };
    QCheckBox *m_sync{ nullptr };
    QLabel *m_syncCaption{ nullptr };
    QWidget *m_accessWarning{ nullptr };
    QPushButton *m_accessButton{ nullptr };
    CLIInstallRow *m_commandLine{ nullptr };
};
