#pragma once

#include "core/NotificationCenter.h"

#include <QStringList>
#include <QWidget>

class KeyCap;
class QHBoxLayout;

namespace platform {
class Shortcuts;
}

/// The global shortcut `togglePicker` drawn as key caps, one per character
/// of its display text. It reads the shortcut when it comes on screen and
/// again whenever the user defaults change (the shortcut recorded or reset
/// elsewhere among them), and rebuilds its caps only when the characters
/// changed.
class HotkeyCaps : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSpacing = 3;

    explicit HotkeyCaps(QWidget *parent = nullptr);
    HotkeyCaps(platform::Shortcuts &shortcuts, QWidget *parent = nullptr);

    const QStringList &keys() const { return m_keys; }

    /// The characters of a display text as the user sees them: a letter
    /// with its accents is one.
    static QStringList characters(const QString &text);

Q_SIGNALS:
    void keysChanged(const QStringList &keys);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void setKeys(const QStringList &keys);

    platform::Shortcuts &m_shortcuts;
    QStringList m_keys;
    /// The caps in order; they outlive a showing with the same keys.
    QList<KeyCap *> m_caps;
    QHBoxLayout *m_layout{ nullptr };
    platform::ObserverToken m_defaultsObserver;
};
