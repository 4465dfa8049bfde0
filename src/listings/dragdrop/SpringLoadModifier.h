#pragma once

#include "core/MainQueue.h"
#include "dragdrop/DropRoute.h"
#include "dragdrop/TargetingFlag.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

class DropHighlight;
class RawDropNSView;

/// Makes a folder row or cell a spring-loaded folder: when a drag rests on
/// it, it highlights, blinks and opens; and it takes drops itself.
///
/// The timeline, from the drag's entering: after the dwell (0.75 s) the
/// folder is hovered; a single-stage folder then blinks once and opens
/// (0.95 s); a two-stage folder is selected, and after the second stage
/// (0.5 s more) blinks twice and opens (1.65 s). Leaving, dropping or
/// entering again starts a new pass, and a blink that ends in an old pass
/// opens nothing.
class SpringLoadModifier : public QObject
{
    Q_OBJECT

public:
    enum class Stage { idle, selected };

    static constexpr platform::Duration kDwell{ 750 };
    static constexpr platform::Duration kSecondStage{ 500 };
    static constexpr platform::Duration kBlinkStep{ 100 };
    static constexpr platform::Duration kBlinkAnimation{ 80 };

    /// Attached to the row's widget, whose child it becomes. parentTargeting,
    /// when given, is the enclosing listing's flag, set while a drag is on
    /// this folder.
    SpringLoadModifier(QWidget *target, const QUrl &folder, TargetingFlag *parentTargeting,
                       bool singleStage, std::function<void()> onOpen);
    ~SpringLoadModifier() override;

    const QUrl &folder() const { return m_folder; }
    void setFolder(const QUrl &folder) { m_folder = folder; }
    void setOnOpen(std::function<void()> onOpen) { m_onOpen = std::move(onOpen); }
    void setRouteDrop(DropRoute route) { m_routeDrop = std::move(route); }

    bool hovering() const { return m_hovering; }
    Stage stage() const { return m_stage; }
    bool blinking() const { return m_blinking; }
    int session() const { return m_session; }
    /// The highlight as drawn: the ring shows once selected (dimmed while
    /// blinking), the fill while hovered or selected.
    qreal ringOpacity() const;
    qreal fillOpacity() const;
    DropHighlight *highlight() const { return m_highlight; }

Q_SIGNALS:
    void stateChanged();

private:
    void enter();
    void exit();
    bool drop(const QMimeData *data);
    void startStage1();
    void dwellElapsed();
    void startStage2();
    void blink(std::function<void()> then);
    void openIfStillPass(int pass);
    void reset();
    void cancelPending();
    void setParentTargeting(bool value);
    void changed(bool animated = false);

    QUrl m_folder;
    QPointer<TargetingFlag> m_parentTargeting;
    bool m_singleStage{ false };
    std::function<void()> m_onOpen;
    bool m_hovering{ false };
    Stage m_stage{ Stage::idle };
    bool m_blinking{ false };
    platform::WorkItemRef m_stage1Token;
    platform::WorkItemRef m_stage2Token;
    int m_session{ 0 };
    DropRoute m_routeDrop{ importDropRoute() };
    RawDropNSView *m_dropView{ nullptr };
    DropHighlight *m_highlight{ nullptr };
};

/// Attaches a SpringLoadModifier to the widget and returns it.
SpringLoadModifier *springLoadable(QWidget *target, const QUrl &folder,
                                   TargetingFlag *parentTargeting, bool singleStage,
                                   std::function<void()> onOpen);
