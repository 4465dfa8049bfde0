/*
 * Turns keyboard focus into a recording session for one named shortcut. Gaining focus pauses the
 * global shortcuts, and key presses are then judged until one is accepted, clears the shortcut or
 * cancels; giving up focus ends the session and resumes them. A new choice is stored only after
 * that, and the text is refreshed by the change signal of the shared shortcuts object.
 */
#include "desktop/ShortcutRecorder.h"

#include "desktop/Beep.h"
#include "desktop/Symbols.h"
#include "events/KeyEvent.h"

#include <QAction>
#include <QKeyEvent>

namespace platform {

namespace {

const QString placeholder = QStringLiteral("Record Shortcut");
const QString recordingPlaceholder = QStringLiteral("Press Shortcut");

} // namespace

ShortcutRecorder::ShortcutRecorder(Shortcuts &shortcuts, Shortcuts::Name name, QWidget *parent)
    : QLineEdit(parent)
    , m_shortcuts(shortcuts)
    , m_name(std::move(name))
{
    setReadOnly(true);
    // Focus starts recording, so it is taken by click only; tabbing through a window must not
    // begin a session.
    setFocusPolicy(Qt::ClickFocus);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(kWidth);
    setContextMenuPolicy(Qt::NoContextMenu);
    setPlaceholderText(placeholder);
    m_clear = addAction(Symbols::icon(QStringLiteral("xmark")), QLineEdit::TrailingPosition);
    m_clear->setToolTip(QStringLiteral("Clear"));
    connect(m_clear, &QAction::triggered, this, [this] {
        stopRecording();
        store(std::nullopt);
    });
    // Names are compared, so a change made elsewhere, such as a reset, also updates this control.
    connect(&m_shortcuts, &Shortcuts::shortcutChanged, this, [this](const QString &changed) {
        if (changed == m_name.rawValue)
            showShortcut();
    });
    showShortcut();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Pauses are counted, so a recorder destroyed while recording must give its own back, or the
    // global shortcuts would stay off.
    if (m_recording)
        m_shortcuts.resume();
}

bool ShortcutRecorder::event(QEvent *event)
{
    // While recording, every key is for the recorder, not for a shortcut of
    // the application (Ctrl+Q would otherwise quit).
    if (event->type() == QEvent::ShortcutOverride && m_recording) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ShortcutRecorder::keyPressEvent(QKeyEvent *event)
{
    if (!m_recording) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    // A modifier pressed alone is only the start of a combination, so recording goes on.
    if (KeyEvent::isModifierKey(event->key()))
        return;
    const KeyEvent key = KeyEvent::fromQt(*event, window());
    const Shortcut pressed(key.keyCode(), key.modifierFlags());
    // The constructor has dropped lock and keypad flags, so Caps Lock does not hinder these plain
    // keys. With a modifier held, as in Ctrl+Escape, they are recorded like others.
    if (pressed.modifiers == 0 && pressed.keyCode == KeyCode::escape) {
        clearFocus();
        return;
    }
    if (pressed.modifiers == 0
        && (pressed.keyCode == KeyCode::deleteKey || pressed.keyCode == KeyCode::forwardDelete)) {
        clearFocus();
        store(std::nullopt);
        return;
    }
    if (!pressed.isUsableGlobally()) {
        beep();
        return;
    }
    // Losing focus ends the pause before the shortcut is stored. While paused, storing would
    // report success without trying the keys, and a refusal by the desktop would go unnoticed
    // here.
    clearFocus();
    store(pressed);
}

void ShortcutRecorder::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    startRecording();
}

void ShortcutRecorder::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    stopRecording();
}

void ShortcutRecorder::startRecording()
{
    // A second start must not pause again, because one stop resumes only once.
    if (m_recording)
        return;
    m_recording = true;
    m_shortcuts.pause();
    setToolTip({});
    clear();
    setPlaceholderText(recordingPlaceholder);
}

void ShortcutRecorder::stopRecording()
{
    if (!m_recording)
        return;
    // This must be reset before showShortcut, which does nothing while recording.
    m_recording = false;
    m_shortcuts.resume();
    setPlaceholderText(placeholder);
    showShortcut();
}

void ShortcutRecorder::store(const std::optional<Shortcut> &shortcut)
{
    const Status stored = m_shortcuts.setShortcut(shortcut, m_name);
    // The choice stands even when the desktop refuses its keys; the reason
    // stays on the control.
    setToolTip(stored ? QString() : stored.error());
    if (!stored)
        beep();
    Q_EMIT shortcutChanged(shortcut);
}

void ShortcutRecorder::showShortcut()
{
    // A change arriving now would overwrite the emptied field and hide the prompt.
    if (m_recording)
        return;
    const std::optional<Shortcut> current = shortcut();
    setText(current ? current->displayText() : QString());
    m_clear->setVisible(current.has_value());
}

} // namespace platform
