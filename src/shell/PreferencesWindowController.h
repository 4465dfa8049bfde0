#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class AppSettings;
class FavoritesStore;
class PreferencesTabSelection;
class PreferencesView;
class PrefsToolbarDelegate;

namespace platform {
class Shortcuts;
}

/// The preferences window: made by the first show() and then only shown
/// again, on the tab last chosen. Closing it hides it.
class PreferencesWindowController : public QObject
{
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Quaddle Preferences");

    /// The window of the shared stores.
    static PreferencesWindowController &shared();

    PreferencesWindowController(FavoritesStore &favorites, AppSettings &settings,
                                PreferencesTabSelection &selection, platform::Shortcuts &shortcuts,
                                QString linkPath, QObject *parent = nullptr);
    ~PreferencesWindowController() override;

    /// Makes the window on the first call; brings it to the front with the
    /// keyboard focus.
    void show();

    /// The window, once made.
    QWidget *window() const { return m_window; }
    PreferencesView *view() const { return m_view; }
    PrefsToolbarDelegate *toolbarDelegate() const { return m_toolbarDelegate.get(); }

private:
    FavoritesStore &m_favorites;
    AppSettings &m_settings;
    PreferencesTabSelection &m_selection;
    platform::Shortcuts &m_shortcuts;
    QString m_linkPath;
    QPointer<QWidget> m_window;
    PreferencesView *m_view{ nullptr };
    std::unique_ptr<PrefsToolbarDelegate> m_toolbarDelegate;
};
