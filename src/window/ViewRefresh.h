#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

/// Re-evaluates a view once per turn of the main queue however many of the
/// stores it observes changed, and only while it is visible: a hidden view
/// keeps its change until it is shown again.
class ViewRefresh : public QObject
{
    Q_OBJECT

public:
    ViewRefresh(QWidget *view, std::function<void()> evaluate);
    ~ViewRefresh() override;

    /// Something the view shows changed: evaluate on the next turn.
    void invalidate();
    /// Evaluates now when a change waits and the view is visible.
    void flush();

    bool isPending() const { return m_pending; }
    /// How many evaluations ran.
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();

    QPointer<QWidget> m_view;
    std::function<void()> m_evaluate;
    bool m_pending{ false };
    bool m_scheduled{ false };
    int m_count{ 0 };
    /// Deferred turns find this expired once the refresh is gone.
    std::shared_ptr<ViewRefresh *> m_self;
};
