#include "HotkeyCaps.h"

#include "GlobalShortcutName.h"
#include "KeyCap.h"
#include "desktop/Shortcuts.h"
#include "settings/UserDefaults.h"

#include <QHBoxLayout>
#include <QTextBoundaryFinder>

HotkeyCaps::HotkeyCaps(QWidget *parent)
    : HotkeyCaps(platform::Shortcuts::shared(), parent)
{}

HotkeyCaps::HotkeyCaps(platform::Shortcuts &shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kSpacing);
    m_defaultsObserver = platform::NotificationCenter::defaultCenter().addObserver(
            platform::UserDefaults::didChangeNotification,
            [this](const platform::Notification &) { refresh(); }, this);
}

QStringList HotkeyCaps::characters(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

void HotkeyCaps::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time it comes on screen it starts afresh, with no keys; the caps
    // of the last showing stay until the keys are known, since they are
    // usually the same.
    m_keys.clear();
    Q_EMIT keysChanged(m_keys);
    refresh();
}

void HotkeyCaps::refresh()
{
    const std::optional<platform::Shortcut> shortcut
            = m_shortcuts.shortcut(GlobalShortcutName::togglePicker());
    const QStringList keys = shortcut ? characters(shortcut->displayText()) : QStringList();
    if (keys != m_keys)
        setKeys(keys);
}

void HotkeyCaps::setKeys(const QStringList &keys)
{
    m_keys = keys;
    // The caps that already show the keys at their places stay.
    qsizetype kept = 0;
    while (kept < m_caps.size() && kept < keys.size() && m_caps.at(kept)->label() == keys.at(kept))
        ++kept;
    while (m_caps.size() > kept)
        delete m_caps.takeLast();
    for (qsizetype i = kept; i < keys.size(); ++i) {
        auto *cap = new KeyCap(keys.at(i), this);
        m_layout->addWidget(cap);
        m_caps.append(cap);
    }
    Q_EMIT keysChanged(keys);
}
