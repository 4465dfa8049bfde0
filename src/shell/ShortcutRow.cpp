/*
 * Lets the user record the toggle shortcut or return it to its default. Recorder changes, a reset
 * and each show event all pass through setCurrent(), which stores the value in m_current and shows
 * the reset button only when it differs from the default.
 */
#include "ShortcutRow.h"

#include "GlobalShortcutName.h"
#include "desktop/ShortcutRecorder.h"
#include "desktop/Shortcuts.h"
#include "windows/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

ShortcutRow::ShortcutRow(platform::Shortcuts &shortcuts, QWidget *parent)
    : QWidget(parent)
    , m_shortcuts(shortcuts)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    layout->addWidget(new QLabel(QStringLiteral("Toggle Quaddle:"), this));

    m_recorder
            = new platform::ShortcutRecorder(shortcuts, GlobalShortcutName::togglePicker(), this);
    connect(m_recorder, &platform::ShortcutRecorder::shortcutChanged, this,
            [this](const std::optional<platform::Shortcut> &shortcut) { setCurrent(shortcut); });
    layout->addWidget(m_recorder);

    m_reset = new QPushButton(QStringLiteral("Reset to Default"), this);
    m_reset->setFont(platform::Fonts::sized(m_reset->font(), kSmallControlTextSize));
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_shortcuts.reset({ GlobalShortcutName::togglePicker() });
        setCurrent(m_shortcuts.shortcut(GlobalShortcutName::togglePicker()));
    });
    layout->addWidget(m_reset);
    layout->addStretch(1);
    // setCurrent() uses m_reset, so the button must exist by now; the real shortcut is first read
    // in showEvent().
    setCurrent(std::nullopt);
}

// No shortcut counts as the default only when the name has no default either; a set one must equal
// an existing default.
bool ShortcutRow::isAtDefault() const
{
    const auto &fallback = GlobalShortcutName::togglePicker().defaultShortcut;
    if (!m_current)
        return !fallback;
    return fallback && *fallback == *m_current;
}

void ShortcutRow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setCurrent(m_shortcuts.shortcut(GlobalShortcutName::togglePicker()));
}

void ShortcutRow::setCurrent(const std::optional<platform::Shortcut> &shortcut)
{
    m_current = shortcut;
    m_reset->setVisible(!isAtDefault());
}
