#pragma once

#include "core/WorkItem.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <chrono>
#include <optional>

/// The store of the one toast on screen: a symbol and a sentence reporting
/// the outcome of a drop, dismissed 2 s after the last show().
class ToastCenter : public QObject
{
    Q_OBJECT

public:
    struct Toast
    {
        QUuid id;
        QString icon;
        QString message;

        bool operator==(const Toast &) const = default;
    };

    static constexpr std::chrono::milliseconds displayDuration{ 2000 };

    explicit ToastCenter(QObject *parent = nullptr);
    ~ToastCenter() override;

    static ToastCenter &shared();

    const std::optional<Toast> &current() const { return m_current; }
    void setCurrent(const std::optional<Toast> &toast);

    /// Replaces the toast on screen at once and restarts the dismissal.
    void show(const QString &message, const QString &icon);

Q_SIGNALS:
    void currentChanged(const std::optional<ToastCenter::Toast> &toast);

private:
    std::optional<Toast> m_current;
    platform::WorkItemRef m_dismissWork;
};
