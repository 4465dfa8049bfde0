/*
 * Ties a line edit to a bound string and two callbacks. Typing goes out through the binding at
 * once, while update() brings outside changes in and swaps the callbacks. The focus request is
 * queued, so it runs after the code that makes the field has finished.
 */
#include "AutoSelectingTextField.h"

#include "core/MainQueue.h"

#include <QKeyEvent>
#include <QPointer>

AutoSelectingTextField::AutoSelectingTextField(Binding<QString> text,
                                               std::function<void()> onSubmit,
                                               std::function<void()> onCancel, QWidget *parent)
    : QLineEdit(parent)
    , m_text(std::move(text))
    , m_onSubmit(std::move(onSubmit))
    , m_onCancel(std::move(onCancel))
{
    setText(m_text.value());
    // textEdited fires for typing but not for setText(), so text taken from the binding is not
    // written back to it.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString &typed) { m_text.setValue(typed); });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (m_onSubmit)
            m_onSubmit();
    });
    focusAndSelectAllSoon();
}

void AutoSelectingTextField::update(Binding<QString> text, std::function<void()> onSubmit,
                                    std::function<void()> onCancel)
{
    const QString bound = text.value();
    // setText() moves the cursor and drops the selection, so equal text is left alone.
    if (this->text() != bound)
        setText(bound);
    m_text = std::move(text);
    m_onSubmit = std::move(onSubmit);
    m_onCancel = std::move(onCancel);
}

void AutoSelectingTextField::focusAndSelectAllSoon()
{
    platform::MainQueue::async([field = QPointer<AutoSelectingTextField>(this)] {
        // The field may be deleted or hidden before the queued call runs.
        if (!field || !field->window() || !field->isVisible())
            return;
        field->setFocus(Qt::OtherFocusReason);
        field->selectAll();
    });
}

void AutoSelectingTextField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        if (m_onCancel)
            m_onCancel();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
