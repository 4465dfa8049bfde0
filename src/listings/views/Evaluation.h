#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

/// Re-evaluates a view at most once per turn of the main queue, however
/// many of its stores changed, and only while it is visible: a hidden view
/// keeps its changes until it is shown again.
class Evaluation
{
public:
    Evaluation(QWidget *view, std::function<void()> evaluate);
    ~Evaluation();
    Evaluation(const Evaluation &) = delete;
    Evaluation &operator=(const Evaluation &) = delete;

    /// Something the view shows changed: evaluate on the next turn.
    void invalidate();
    /// Evaluates now when a change waits and the view is visible; for the
    /// view's show event and for handlers that need what it shows now.
    void flush();

    bool isPending() const { return m_pending; }
    /// How many evaluations ran.
    int count() const { return m_count; }

private:
    void schedule();

    QPointer<QWidget> m_view;
    std::function<void()> m_evaluate;
    bool m_pending{ true };
    bool m_scheduled{ false };
    int m_count{ 0 };
    /// Deferred turns find this expired once the evaluation is gone.
    std::shared_ptr<Evaluation *> m_self;
};
