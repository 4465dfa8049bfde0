#include "NoAutoFocusSearchField.h"

#include "NoAutoFocusTextField.h"

#include <QEvent>
#include <QHBoxLayout>

NoAutoFocusSearchField::NoAutoFocusSearchField(const QString &placeholder, Binding<QString> text,
                                               Binding<bool> isFocused, QWidget *parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_isFocused(std::move(isFocused))
{
    m_field = new NoAutoFocusTextField(this);
    m_field->setText(m_text.value());
    m_field->setPlaceholderText(placeholder);
    m_field->setFrame(false);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_field->setAutoFillBackground(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    m_field->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_field);

    connect(m_field, &QLineEdit::textEdited, this, &NoAutoFocusSearchField::textDidChange);
    connect(m_field, &QLineEdit::returnPressed, this, &NoAutoFocusSearchField::commit);
}

void NoAutoFocusSearchField::update(Binding<QString> text, Binding<bool> isFocused)
{
    const QString bound = text.value();
    if (m_field->text() != bound)
        m_field->setText(bound);
    m_text = std::move(text);
    m_isFocused = std::move(isFocused);
}

void NoAutoFocusSearchField::focusByUser()
{
    m_isFocused.setValue(true);
    m_field->focusByUser();
}

void NoAutoFocusSearchField::textDidChange(const QString &text)
{
    // The text goes out first: whoever hears of the focus may put the bound
    // text back into the field, which must by then be the typed one.
    m_text.setValue(text);
    // Editing begins with the first change, as the toolkit counts it.
    if (!m_editing) {
        m_editing = true;
        m_isFocused.setValue(true);
    }
}

void NoAutoFocusSearchField::commit()
{
    // Ends editing; the text stays. A field without a window ignores Return.
    if (m_field->window())
        m_field->clearFocus();
}

bool NoAutoFocusSearchField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::FocusOut) {
        m_editing = false;
        m_isFocused.setValue(false);
    }
    return QWidget::eventFilter(watched, event);
}
