#pragma once

#include "Binding.h"

#include <QLineEdit>

#include <functional>

/// The new-folder prompt's name field: it takes the keyboard focus and
/// selects its whole text on the turn of the main queue after it is made,
/// so that typing replaces the proposed name; Return submits and Escape
/// cancels.
class AutoSelectingTextField : public QLineEdit
{
    Q_OBJECT

public:
    AutoSelectingTextField(Binding<QString> text, std::function<void()> onSubmit,
                           std::function<void()> onCancel, QWidget *parent = nullptr);

    /// Takes the bound text when it differs, and the current callbacks.
    void update(Binding<QString> text, std::function<void()> onSubmit,
                std::function<void()> onCancel);
    /// Focuses the field and selects all of it, on the next turn.
    void focusAndSelectAllSoon();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Binding<QString> m_text;
    std::function<void()> m_onSubmit;
    std::function<void()> m_onCancel;
};
