#pragma once

#include "Binding.h"

#include <QString>
#include <QWidget>

class NoAutoFocusTextField;

/// The toolbar's search field: a borderless text field without a focus ring
/// (the search box around it draws the frame) whose text is bound to the
/// search text and whose editing is reported through a focus flag.
class NoAutoFocusSearchField : public QWidget
{
    Q_OBJECT

public:
    NoAutoFocusSearchField(const QString &placeholder, Binding<QString> text,
                           Binding<bool> isFocused, QWidget *parent = nullptr);

    NoAutoFocusTextField *field() const { return m_field; }

    /// Takes the bound text when it differs from the field's; an equal text
    /// is left alone so that the insertion point does not move while the
    /// user types. The bindings are replaced by the current ones.
    void update(Binding<QString> text, Binding<bool> isFocused);

    /// What Command-F does: the field takes the focus as at a click.
    void focusByUser();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textDidChange(const QString &text);
    void commit();

    NoAutoFocusTextField *m_field{ nullptr };
    Binding<QString> m_text;
    Binding<bool> m_isFocused;
    bool m_editing{ false };
};
