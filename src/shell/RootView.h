#pragma once

#include "ShellServices.h"
#include "core/MainQueue.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class AppSettings;
class BrowserState;
class DirectoryWatcher;
class Evaluation;
class QLabel;
class ToastOverlay;

namespace platform {
class ClockAnimation;
}

/// The one view both hosts show. At the top, in popover mode, its own title
/// row (the folder symbol, "Quaddle" and the title-bar menu), otherwise a
/// thin strip, since the panel's title row carries the menu; below it the
/// mini browser while the settings are in mini mode, the full browser
/// otherwise, cross-faded when they swap in panel mode and swapped at once
/// in popover mode; over everything the toast overlay. The first time it
/// comes on screen it binds Quick Look to the browser state.
///
/// It is evaluated at most once per turn and only while it is visible: a
/// hidden host swaps nothing and its browser lists nothing, and catches up
/// when it is shown.
class RootView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTitleRowHeight = 31;
    static constexpr int kTitleLeadingInset = 15;
    static constexpr int kTitleTopInset = 3;
    static constexpr int kTitleSpacing = 6;
    static constexpr qreal kHeadlineSize = 13;
    static constexpr int kStripHeight = 7;
    static constexpr platform::Duration kCrossFadeDuration{ 280 };

    RootView(BrowserState &state, DirectoryWatcher &watcher, AppSettings &settings,
             const ShellServices &services, QWidget *parent = nullptr);
    ~RootView() override;

    /// The title row while popover mode is shown, else none.
    QWidget *titleRow() const { return m_titleRow; }
    /// The thin strip while panel mode is shown, else none.
    QWidget *strip() const { return m_strip; }
    /// The browser shown (the one coming in, during a cross-fade).
    QWidget *content() const { return m_content; }
    /// Whether the browser shown is the mini one.
    bool isShowingMini() const { return m_showingMini; }
    /// Whether a cross-fade is under way.
    bool isCrossFading() const;
    ToastOverlay *toastOverlay() const { return m_toastOverlay; }
    int evaluationCount() const;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void evaluate();
    void showTop(bool popoverMode);
    void showContent(bool mini, bool animated);
    void endCrossFade();
    QWidget *makeTitleRow();
    void layOut();

    BrowserState &m_state;
    DirectoryWatcher &m_watcher;
    AppSettings &m_settings;
    ShellServices m_services;
    std::unique_ptr<Evaluation> m_evaluation;
    QPointer<QWidget> m_titleRow;
    QPointer<QWidget> m_strip;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_departing;
    bool m_showingMini{ false };
    bool m_showingPopoverMode{ false };
    ToastOverlay *m_toastOverlay{ nullptr };
    std::unique_ptr<platform::ClockAnimation> m_crossFade;
};
